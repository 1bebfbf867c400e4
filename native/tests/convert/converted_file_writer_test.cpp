/*
 * Checks what the converter writes for a waveform, first as bytes in memory and then as files on
 * disk. Small waveforms built by hand go through `encode_converted_bytes`, and the VCD, CSV or
 * native result is compared as text or, for the native format, unpacked to JSON. The last test
 * goes through `encode_converted_waveform`, which adds the rules about the target: a matching
 * extension, no existing file, and nothing left behind after a refusal.
 */
#include "convert/converted_file_writer.h"

#include "base/gzip_member.h"
#include "formats/qm/recording_document.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qv::convert {
namespace {

// The state is 1 at every time, so a test that varies the times sees their effect alone. It also
// means that the VCD ticks expected below are written even where no state changes.
ConvertedWaveform waveform_at(std::vector<u128> times) {
    ConvertedWaveform waveform;
    waveform.signals = {"a"};
    for (const u128 time : times) waveform.samples.push_back({time, "1"});
    return waveform;
}

// Picks whole lines by how they begin, without the line break: "#" gives the time marks in file
// order, "$timescale" the unit line.
std::vector<std::string> vcd_lines_with(const std::string& text, std::string_view prefix) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (line.starts_with(prefix)) out.push_back(line);
        at = end + 1;
    }
    return out;
}

TEST(ConvertedFileWriter, VcdUsesTheCoarsestUnitThatKeepsEveryTimeExact) {
    const u128 second = 1'000'000'000'000'000;
    struct Case {
        std::vector<u128> times;
        std::string timescale;
        std::vector<std::string> ticks;
    };
    // The finest time decides the unit for the whole file. 2,000 fs is 2 ps but no whole number of
    // nanoseconds, so one second becomes 1000000000000 ticks; 1,500 fs is no whole number of
    // picoseconds either, which leaves femtoseconds.
    const Case cases[] = {
        {{0, second, 2 * second}, "$timescale 1 s $end", {"#0", "#1", "#2"}},
        {{0, 2'000, second, 2 * second}, "$timescale 1 ps $end", {"#0", "#2", "#1000000000000", "#2000000000000"}},
        {{0, 1'500, second}, "$timescale 1 fs $end", {"#0", "#1500", "#1000000000000000"}},
    };
    for (const auto& c : cases) {
        auto bytes = encode_converted_bytes(waveform_at(c.times), ConversionFormat::Vcd);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(vcd_lines_with(*bytes, "$timescale"), std::vector<std::string>{c.timescale});
        EXPECT_EQ(vcd_lines_with(*bytes, "#"), c.ticks);
    }
    // 2^70 has no factor of 5, so no unit coarser than the femtosecond divides it, and the count
    // itself is too large for 64 bits. The writer refuses rather than rounding.
    auto huge = encode_converted_bytes(waveform_at({0, u128{1} << 70}), ConversionFormat::Vcd);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error().text(), "VCD timestamp counter exceeds 64 bits");
}

TEST(ConvertedFileWriter, CsvQuotesNamesAndWritesStatesInUpperCase) {
    ConvertedWaveform waveform;
    // The first name holds both a comma and quotes: unquoted, the comma would split the column,
    // and each inner quote has to be doubled. The plain name `c` is quoted as well.
    waveform.signals = {"a,\"b\"", "c"};
    waveform.samples = {{7, "xz"}, {9, "10"}};
    auto bytes = encode_converted_bytes(waveform, ConversionFormat::Csv);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, "time_fs,\"a,\"\"b\"\"\",\"c\"\n7,X,Z\n9,1,0\n");
}

// Undoes the native container: the magic bytes come first, and the rest is one gzip member holding
// the JSON text. The same size is taken off the start and the length, so the span ends with the
// bytes.
nlohmann::json native_document(const std::string& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data()) + sizeof(formats::qm::kRecordingMagic);
    auto text = base::gunzip_member(std::span(data, bytes.size() - sizeof(formats::qm::kRecordingMagic)), 1 << 20);
    EXPECT_TRUE(text);
    return nlohmann::json::parse(*text);
}

TEST(ConvertedFileWriter, NativeKeepsExactTimesAndTheSourceDocument) {
    ConvertedWaveform fresh;
    fresh.signals = {"a", "b"};
    fresh.samples = {{1'500, "1x"}, {3'000'000'000, "0z"}};
    auto bytes = encode_converted_bytes(fresh, ConversionFormat::NativeRecording);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->substr(0, 8), std::string(reinterpret_cast<const char*>(formats::qm::kRecordingMagic), 8));
    const auto document = native_document(*bytes);
    EXPECT_EQ(document["schema"], "quellmar.waveform_recording.v1");
    EXPECT_EQ(document["signals"][1]["key"], "signal-1");
    EXPECT_EQ(document["signals"][1]["pin_id"], "converted-1");
    // 1,500 fs is 1.5e-9 ms. Beside this floating-point time, `converter_timestamps_fs` keeps the
    // femtoseconds as decimal strings, which carry them without rounding.
    EXPECT_EQ(document["samples"][0]["time_ms"].get<double>(), 1.5e-9);
    EXPECT_EQ(document["samples"][0]["values"], (nlohmann::json{{"signal-0", 1}, {"signal-1", "x"}}));
    EXPECT_EQ(document["samples"][1]["index"], 1);
    EXPECT_EQ(document["converter_timestamps_fs"], (nlohmann::json{"1500", "3000000000"}));
    EXPECT_EQ(document["converter_note"], kConverterNote);

    // A native source keeps its device, markers and sample members; only times and values change.
    ConvertedWaveform native = fresh;
    // Members are held as raw JSON text, followed by the signal keys and then the drives and index
    // of the source samples. Just one sample is described although the waveform has two, so the
    // second falls back to its position, 1, as its index.
    native.source_document = NativeSourceDocument{
        {{"device", R"({"name":"EP4CE6"})"},
         {"markers_us", "[1,2]"},
         {"schema", R"("quellmar.waveform_recording.v1")"},
         {"signals", R"([{"key":"k0","label":"a"},{"key":"k1","label":"b"}])"}},
        {"k0", "k1"},
        {{R"({"k0":1})", "40"}}};
    const auto carried = native_document(*encode_converted_bytes(native, ConversionFormat::NativeRecording));
    EXPECT_EQ(carried["device"]["name"], "EP4CE6");
    EXPECT_EQ(carried["markers_us"], (nlohmann::json{1, 2}));
    EXPECT_EQ(carried["samples"][0]["index"], 40);
    EXPECT_EQ(carried["samples"][0]["drives"], (nlohmann::json{{"k0", 1}}));
    EXPECT_EQ(carried["samples"][0]["values"], (nlohmann::json{{"k0", 1}, {"k1", "x"}}));
    EXPECT_EQ(carried["samples"][1]["index"], 1);

    // Two signals with one key left: `b` has nothing to be stored under, and the writer reports
    // that instead of making up a key.
    native.source_document->signal_keys = {"k0"};
    EXPECT_EQ(encode_converted_bytes(native, ConversionFormat::NativeRecording).error().text(), "Missing QM key");
}

TEST(ConvertedFileWriter, NeverOverwritesAndWritesNothingOnRefusal) {
    test::TempFolder folder;
    const auto waveform = waveform_at({0, 5});

    const auto mismatched = folder.path() / "out.vcd";
    EXPECT_EQ(encode_converted_waveform(waveform, mismatched, ConversionFormat::Csv).error().text(),
              "Output extension does not match the selected format");
    EXPECT_FALSE(std::filesystem::exists(mismatched));

    const auto existing = folder.path() / "kept.csv";
    test::write_file(existing, "old");
    EXPECT_EQ(encode_converted_waveform(waveform, existing, ConversionFormat::Csv).error().text(),
              "Cannot create " + existing.string() + ". Choose a new filename; existing files are never overwritten: File exists (os error 17)");
    EXPECT_EQ(test::read_file(existing), "old");

    // Both samples now stand at time 0. Times that do not increase are refused, and before the
    // target appears.
    auto invalid = waveform;
    invalid.samples[1].time_fs = 0;
    const auto refused = folder.path() / "refused.csv";
    EXPECT_FALSE(encode_converted_waveform(invalid, refused, ConversionFormat::Csv));
    EXPECT_FALSE(std::filesystem::exists(refused));

    const auto written = folder.path() / "new.qmwave";
    ASSERT_TRUE(encode_converted_waveform(waveform, written, ConversionFormat::NativeRecording));
    // Looks through the whole folder, as a leftover temporary would have another name than the
    // target.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find("writing"), std::string::npos) << "no temporary is left behind";
    EXPECT_EQ(test::read_file(written).substr(0, 5), "QMWV2");
}

}  // namespace
}  // namespace qv::convert
