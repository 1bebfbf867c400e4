#include "convert/native_conversion_reader.h"

#include "convert/converted_file_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qv::convert {
namespace {

nlohmann::json recording() {
    return {{"schema", "quellmar.waveform_recording.v1"},
            {"version", 2},
            {"signals", {{{"key", "k0"}, {"label", "clk"}}, {{"key", "k1"}, {"label", "data"}}}},
            {"samples",
             {{{"time_ms", 0.001}, {"values", {{"k0", 0}, {"k1", "Z"}}}},
              {{"time_ms", 2}, {"values", {{"k0", true}, {"k1", "x"}}}}}}};
}

std::string error_of(const nlohmann::json& document) {
    auto read = import_native_for_conversion(document.dump());
    return read ? "<ok>" : read.error().text();
}

TEST(NativeConversionReader, LegacyJsonTimesBecomeExactFemtoseconds) {
    auto read = import_native_for_conversion(recording().dump());
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->signals, (std::vector<std::string>{"clk", "data"}));
    ASSERT_EQ(read->samples.size(), 2u);
    EXPECT_EQ(read->samples[0].time_fs, u128{1'000'000'000});
    EXPECT_EQ(read->samples[0].states, "0z");
    EXPECT_EQ(read->samples[1].time_fs, u128{2'000'000'000'000});
    EXPECT_EQ(read->samples[1].states, "1x");
    ASSERT_TRUE(read->source_document);
    EXPECT_EQ((*read->source_document)["version"], 2);
}

TEST(NativeConversionReader, ItsOwnCompressedOutputReadsBackExactly) {
    ConvertedWaveform waveform;
    waveform.signals = {"a", "b"};
    waveform.samples = {{1, "01"}, {1'500, "xz"}, {u128{1} << 80, "10"}};
    auto bytes = encode_converted_bytes(waveform, ConversionFormat::Native);
    ASSERT_TRUE(bytes);
    auto read = import_native_for_conversion(*bytes);
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->signals, waveform.signals);
    ASSERT_EQ(read->samples.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(u128_text(read->samples[i].time_fs), u128_text(waveform.samples[i].time_fs));
        EXPECT_EQ(read->samples[i].states, waveform.samples[i].states);
    }

    std::string damaged = *bytes;
    damaged[damaged.size() - 3] ^= 0x55;
    EXPECT_TRUE(import_native_for_conversion(damaged).error().text().starts_with("Invalid compressed QM recording: "));
}

TEST(NativeConversionReader, Refusals) {
    struct Case {
        const char* what;
        void (*change)(nlohmann::json&);
        const char* error;
    };
    const Case cases[] = {
        {"schema", [](nlohmann::json& d) { d["schema"] = "other"; }, "Unsupported QM schema"},
        {"version", [](nlohmann::json& d) { d["version"] = 3; }, "Unsupported QM version"},
        {"negative version passes", [](nlohmann::json& d) { d["version"] = -1; }, "<ok>"},
        {"signals", [](nlohmann::json& d) { d["signals"] = 1; }, "QM signals must be an array"},
        {"no signals", [](nlohmann::json& d) { d["signals"] = nlohmann::json::array(); }, "Invalid QM signal count"},
        {"label", [](nlohmann::json& d) { d["signals"][1].erase("label"); }, "Missing QM signal label"},
        {"key", [](nlohmann::json& d) { d["signals"][1]["key"] = 5; }, "Missing QM signal key"},
        {"duplicate key", [](nlohmann::json& d) { d["signals"][1]["key"] = "k0"; }, "Duplicate QM signal keys"},
        {"samples", [](nlohmann::json& d) { d["samples"] = nlohmann::json::object(); }, "QM samples must be an array"},
        {"exact count", [](nlohmann::json& d) { d["converter_timestamps_fs"] = {"1"}; }, "Invalid QM exact timestamp extension"},
        {"exact text", [](nlohmann::json& d) { d["converter_timestamps_fs"] = {"1", 2}; }, "Exact QM timestamps must be decimal strings"},
        {"exact digits", [](nlohmann::json& d) { d["converter_timestamps_fs"] = {"1", "2x"}; }, "invalid digit found in string"},
        {"time", [](nlohmann::json& d) { d["samples"][1]["time_ms"] = "2"; }, "Missing numeric QM time_ms"},
        {"state", [](nlohmann::json& d) { d["samples"][1]["values"].erase("k1"); }, "Missing QM state for k1; missing is not Z"},
        {"null state", [](nlohmann::json& d) { d["samples"][1]["values"]["k1"] = nullptr; },
         "Invalid digital state \"null\"; expected 0, 1, X or Z (blank is not Z)"},
    };
    for (const auto& c : cases) {
        auto document = recording();
        c.change(document);
        EXPECT_EQ(error_of(document), c.error) << c.what;
    }
    EXPECT_TRUE(import_native_for_conversion("{").error().text().starts_with("Invalid QM JSON: "));
}

}  // namespace
}  // namespace qv::convert
