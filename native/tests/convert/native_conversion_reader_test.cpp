#include "convert/native_conversion_reader.h"

#include "base/gzip_member.h"
#include "convert/converted_file_writer.h"
#include "formats/qm/recording_document.h"
#include "support/capped_child.h"
#include "support/hostile_recordings.h"
#include "support/test_files.h"
#include "support/byte_sizes.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>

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

using qv::test::kMiB;
#if defined(QV_SANITIZED)
constexpr std::size_t kHostileMiB = 8;  // parsing is slow under the sanitizers, which set no memory cap anyway
#else
constexpr std::size_t kHostileMiB = 64;
#endif

// The JSON text of a native file the writer made.
std::string written_text(const std::string& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data()) + sizeof(formats::qm::kRecordingMagic);
    auto text = base::gunzip_member(std::span(data, bytes.size() - sizeof(formats::qm::kRecordingMagic)), 1 << 20);
    EXPECT_TRUE(text);
    return text ? *text : std::string();
}

// `document`'s text with its head before its samples and the exact times after them, as the
// writers put them (a dump puts the keys in alphabetical order, the samples before the signals).
std::string written_order_text(const nlohmann::json& document) {
    std::vector<std::string> keys = {"schema", "version", "signals"};
    for (const auto& [key, value] : document.items())
        if (key != "samples" && key != "converter_timestamps_fs" && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    keys.insert(keys.end(), {"samples", "converter_timestamps_fs"});
    std::string text;
    for (const auto& key : keys)
        if (document.contains(key)) text += (text.empty() ? "{" : ",") + nlohmann::json(key).dump() + ":" + document[key].dump();
    return text + "}";
}

// The stream's read of `text` collected whole: "<ok>" or its refusal, and the waveform; in two
// passes, or in one that keeps the samples aside in `spool_folder` when `members` drops theirs.
std::string streamed_read(const std::string& text, ConvertedWaveform& waveform, NativeMembers members = NativeMembers::Kept,
                          const std::filesystem::path& spool_folder = {}) {
    const OpenNativeBytes open = [&text]() -> Converted<NativeByteRead> {
        auto at = std::make_shared<std::size_t>(0);
        return NativeByteRead([&text, at](std::span<char> out) -> Converted<std::size_t> {
            const std::size_t n = std::min(out.size(), text.size() - *at);
            std::copy_n(text.data() + *at, n, out.data());
            *at += n;
            return n;
        });
    };
    WaveformSink sink;
    auto read = stream_native_for_conversion(open, sink, spool_folder, members);
    waveform = sink.take();
    return read ? "<ok>" : read.error().text();
}

// The whole read's refusal of `document`, or "<ok>"; the stream reads it, in the writers' order
// and in the dump's, in two passes and in one, to the same end and the same waveform.
std::string error_of(const nlohmann::json& document) {
    auto read = import_native_for_conversion(document.dump());
    const std::string whole = read ? "<ok>" : read.error().text();
    const std::filesystem::path spool_folder = test::fresh_test_dir("native-spool");
    for (const auto& [text, members] : {std::pair{written_order_text(document), NativeMembers::Kept},
                                        std::pair{document.dump(), NativeMembers::Kept},
                                        std::pair{written_order_text(document), NativeMembers::Dropped},
                                        std::pair{document.dump(), NativeMembers::Dropped}}) {
        ConvertedWaveform streamed;
        EXPECT_EQ(streamed_read(text, streamed, members, spool_folder), whole) << text;
        if (!read) continue;
        EXPECT_EQ(streamed.signals, read->signals);
        EXPECT_EQ(streamed.samples.size(), read->samples.size());
        for (std::size_t i = 0; i < std::min(streamed.samples.size(), read->samples.size()); ++i) {
            EXPECT_TRUE(streamed.samples[i].time_fs == read->samples[i].time_fs) << i;
            EXPECT_EQ(streamed.samples[i].states, read->samples[i].states) << i;
        }
        EXPECT_TRUE(streamed.source_document && read->source_document);
        if (!streamed.source_document || !read->source_document) continue;
        EXPECT_EQ(streamed.source_document->members, read->source_document->members);
        EXPECT_EQ(streamed.source_document->signal_keys, read->source_document->signal_keys);
    }
    return whole;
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
    EXPECT_EQ(read->source_document->signal_keys, (std::vector<std::string>{"k0", "k1"}));
}

TEST(NativeConversionReader, ItsOwnCompressedOutputReadsBackExactly) {
    ConvertedWaveform waveform;
    waveform.signals = {"a", "b"};
    waveform.samples = {{1, "01"}, {1'500, "xz"}, {u128{1} << 80, "10"}};
    auto bytes = encode_converted_bytes(waveform, ConversionFormat::NativeRecording);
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
        {"exact times", [](nlohmann::json& d) { d["converter_timestamps_fs"] = {"1000", "2000000000001"}; }, "<ok>"},
        {"exact count", [](nlohmann::json& d) { d["converter_timestamps_fs"] = {"1"}; }, "Invalid QM exact timestamp extension"},
        {"exact text", [](nlohmann::json& d) { d["converter_timestamps_fs"] = {"1", 2}; }, "Exact QM timestamps must be decimal strings"},
        {"exact digits", [](nlohmann::json& d) { d["converter_timestamps_fs"] = {"1", "2x"}; }, "invalid digit found in string"},
        {"time", [](nlohmann::json& d) { d["samples"][1]["time_ms"] = "2"; }, "Missing numeric QM time_ms"},
        {"state", [](nlohmann::json& d) { d["samples"][1]["values"].erase("k1"); }, "Missing QM state for k1; missing is not Z"},
        {"time before state",
         [](nlohmann::json& d) {
             d["samples"][1]["time_ms"] = "2";
             d["samples"][1]["values"].erase("k1");
         },
         "Missing numeric QM time_ms"},
        {"exact times over a time that is none",
         [](nlohmann::json& d) {
             d["samples"][0]["time_ms"] = "2";
             d["converter_timestamps_fs"] = {"1000", "2000"};
         },
         "<ok>"},
        {"exact time refused after a time that is none",
         [](nlohmann::json& d) {
             d["samples"][0]["time_ms"] = "2";
             d["samples"][1]["values"]["k1"] = "q";
             d["converter_timestamps_fs"] = {"1000", "20x"};
         },
         "invalid digit found in string"},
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

// The reader in a child that may grow by 192 MiB: its error text, "<ok>", or how it died.
std::string read_in_capped_child(const std::string& bytes) {
    return test::run_in_capped_child(
        [&bytes] {
            auto read = import_native_for_conversion(bytes);
            return read ? std::string("<ok>") : read.error().text();
        },
        192 * kMiB);
}

// `unit` over and over to about `mebibytes` MiB.
std::string repeated_to(std::string_view unit, std::size_t mebibytes) {
    std::string out;
    while (out.size() < mebibytes * kMiB) out += unit;
    return out;
}

TEST(NativeConversionReader, HostileFilesAreReadAsAStreamInBoundedMemory) {
    const std::string rest = R"("signals":[{"key":"k0","label":"a"}],"samples":[{"time_ms":1,"values":{"k0":1}}]})";
    struct Case {
        const char* what;
        std::string bytes;  // a native recording of a few hundred kilobytes at most
        const char* outcome;
    };
    const Case cases[] = {
        // 64 MiB of zeros under a member the format does not define: skipped, never kept.
        {"huge unknown member",
         test::native_recording(test::kRecordingHead + R"("extra":[)", repeated_to("0,", 1), kHostileMiB, "0]," + rest), "<ok>"},
        {"huge array where a state belongs",
         test::native_recording(test::kRecordingHead + R"("signals":[{"key":"k0","label":"a"}],"samples":[{"time_ms":1,"values":{"k1":[)",
                                repeated_to("0,", 1), kHostileMiB, R"(0],"k0":0}}]})"),
         "<ok>"},
        // Refused at the 20,001st signal, not after reading them all.
        {"two million signals",
         test::native_recording(test::kRecordingHead + R"("signals":[)", repeated_to(R"({"key":"k","label":"l"},)", 1), 48,
                                R"({"key":"k","label":"l"}],"samples":[]})"),
         "Invalid QM signal count"},
        // Read whole before converting: empty samples or times that cost no text are refused as
        // they outgrow what their text carries, not after taking the memory.
        {"eight million samples",
         test::native_recording(test::kRecordingHead + R"("signals":[{"key":"k0","label":"a"}],"samples":[)",
                                repeated_to("{},", 1), 24, "{}]}"),
         "QM exceeds the sample/state conversion budget"},
        {"eight million samples before the signals",
         test::native_recording(test::kRecordingHead + R"("samples":[)", repeated_to("{},", 1), 24,
                                R"({}],"signals":[{"key":"k0","label":"a"}]})"),
         "QM exceeds the sample/state conversion budget"},
        {"eight million exact times",
         test::native_recording(test::kRecordingHead + R"("signals":[{"key":"k0","label":"a"}],"samples":[],"converter_timestamps_fs":[)",
                                repeated_to("\"\",", 1), 24, R"(""]})"),
         "QM exceeds the sample/state conversion budget"},
    };
    for (const auto& c : cases) {
        EXPECT_LT(c.bytes.size(), 512 * 1024u) << c.what;
        EXPECT_EQ(read_in_capped_child(c.bytes), c.outcome) << c.what;
    }
}

TEST(NativeConversionReader, CarriesTheFormatsMembersAndDropsTheRest) {
    auto document = recording();
    document["device"] = {{"name", "EP4CE6"}, {"pins", nlohmann::json::array()}};
    document["markers_us"] = {1, 2};
    document["vendor_blob"] = {{"x", std::string(1000, 'y')}};
    document["samples"][0]["index"] = 7;
    document["samples"][0]["drives"] = {{"k0", 1}};
    document["samples"][0]["vendor_note"] = "dropped";
    auto read = import_native_for_conversion(document.dump());
    ASSERT_TRUE(read) << read.error().text();
    ASSERT_TRUE(read->source_document);
    std::map<std::string, std::string> members(read->source_document->members.begin(), read->source_document->members.end());
    EXPECT_EQ(members["device"], R"({"name":"EP4CE6","pins":[]})");
    EXPECT_EQ(members["markers_us"], "[1,2]");
    EXPECT_EQ(members["version"], "2");
    EXPECT_FALSE(members.contains("vendor_blob"));
    EXPECT_FALSE(members.contains("samples"));

    const auto written = nlohmann::json::parse(written_text(*encode_converted_bytes(*read, ConversionFormat::NativeRecording)));
    EXPECT_EQ(written["device"]["name"], "EP4CE6");
    EXPECT_EQ(written["markers_us"], (nlohmann::json{1, 2}));
    EXPECT_FALSE(written.contains("vendor_blob"));
    EXPECT_EQ(written["samples"][0], (nlohmann::json{{"drives", {{"k0", 1}}}, {"index", 7}, {"time_ms", 1e-3}, {"values", {{"k0", 0}, {"k1", "z"}}}}));
}

}  // namespace
}  // namespace qv::convert
