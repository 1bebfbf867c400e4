/*
 * Exercises the recording loader with documents built in memory, mostly through
 * read_recording_bytes, and through load_recording_file where the path or the progress matters.
 * Helpers compress a JSON text, load it and reduce the outcome to a message or "<ok>", which the
 * tables compare. Many cases run in both forms, magic plus gzip member and plain JSON, because the
 * two differ in their sentences but share the limits on nesting, signals and rows. The last test
 * checks that the order of a document's members does not change the waveform.
 */
#include "formats/waveform_loader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/recording_test_support.h"
#include "support/test_files.h"
#include "base/gzip_member.h"
#include "formats/qm/recording_load.h"
#include "model/device_json_writer.h"

namespace qv::formats {
namespace {

// Marks the compressed form, in which a gzip member follows directly. Bytes that do not begin with
// all eight are read as plain JSON.
const std::string kMagic("QMWV2\x1A\x0D\x0A", 8);
// One signal and one sample, enough to load. Other tests edit this text by searching for "v1" and
// "quellmar", so the first occurrence of each must stay in the schema string.
const std::string kMinimal =
    R"({"schema":"quellmar.waveform_recording.v1","signals":[{"key":"k","label":"L","direction":"input"}],)"
    R"("samples":[{"index":0,"time_ms":2,"values":{"k":1}}]})";

std::string gzip(std::string_view text, int level = 6) {
    std::string out;
    base::GzipMemberWriter w(
        [&](std::span<const std::uint8_t> b) {
            out.append(reinterpret_cast<const char*>(b.data()), b.size());
            return true;
        },
        level);
    w.write(text);
    // Completes the member with its trailer; without this call the text would be a truncated
    // stream.
    w.finish();
    return out;
}

// An empty result means that the bytes loaded.
std::optional<LoadError> load_error(const std::string& bytes, const RecordingLoadLimits& limits = {}) {
    auto r = qm::read_recording_bytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                                      std::nullopt, limits);
    if (r.ok()) return std::nullopt;
    return r.error();
}

std::string loader_message(const std::string& bytes, const RecordingLoadLimits& limits = {}) {
    const auto e = load_error(bytes, limits);
    return e ? e->message() : std::string("<ok>");
}

bool loads(const std::string& bytes) { return loader_message(bytes) == "<ok>"; }

TEST(RecordingLoader, NativeLegacyAndTheirFailures) {
    EXPECT_TRUE(loads(kMagic + gzip(kMinimal)));
    EXPECT_TRUE(loads(kMinimal));
    EXPECT_TRUE(loads(kMinimal + " \t\r\n"));
    struct Case {
        std::string bytes;
        const char* message;
    };
    const std::string member = gzip(kMinimal);
    // Cutting 12 bytes removes the 8-byte gzip trailer and the last 4 bytes of compressed data.
    // The bare "QMWV2" is shorter than the magic and so counts as JSON. Anything but white space
    // after the document is refused in both forms.
    const Case cases[] = {
        {"", "Invalid waveform recording JSON"},
        {"QMWV2", "Invalid waveform recording JSON"},
        {kMinimal + "x", "Invalid waveform recording JSON"},
        {kMagic + member.substr(0, member.size() - 12), "Invalid compressed Quellmar waveform"},
        {kMagic + gzip(kMinimal + " ]"), "Invalid compressed Quellmar waveform"},
        {kMagic + "not gzip at all", "Invalid compressed Quellmar waveform"},
        {"X" + kMagic.substr(1) + member, "Invalid waveform recording JSON"},  // damaged magic reads as legacy
    };
    for (const auto& c : cases) EXPECT_EQ(loader_message(c.bytes), c.message) << c.bytes.size();
}

TEST(RecordingLoader, GzipTrailerAndWhatFollowsTheMember) {
    std::string member = gzip(kMinimal);
    // Reading stops at the end of the first member, so neither a second member nor loose bytes
    // after it can make the load fail.
    EXPECT_TRUE(loads(kMagic + member + gzip("garbage") + "trailing bytes"));  // never read
    // The trailer is the last 8 bytes, CRC-32 first and then the length, so this flips one bit of
    // the checksum. The JSON itself still decodes in full, which shows that the trailer is checked
    // even after a complete document.
    member[member.size() - 8] ^= 0x01;  // CRC-32
    const auto e = load_error(kMagic + member);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message(), "Invalid compressed Quellmar waveform");
    // The message stays general, and the decoder's own words are kept in the cause.
    EXPECT_NE(e->cause.find("corrupt gzip stream does not have a matching checksum"), std::string::npos) << e->cause;
}

TEST(RecordingLoader, OtherToolsGzipHeaderFlagsAreRead) {
    // FNAME and FCOMMENT set, as gzip(1) and Python write them.
    std::string member = gzip(kMinimal);
    // The fixed gzip header is 10 bytes long with the flags at index 3. The optional fields go
    // between it and the compressed data, name before comment, each ended by a zero byte.
    std::string flagged = member.substr(0, 10);
    // 0x08 announces a file name and 0x10 a comment; together they are 0x18.
    flagged[3] = 0x18;
    // The length is explicit because the text contains zero bytes: 12 + 1 for the name and 9 + 1
    // for the comment make 23. Without it the string would end at the first zero.
    flagged += std::string("capture.json\0a comment\0", 23);
    flagged += member.substr(10);
    EXPECT_TRUE(loads(kMagic + flagged));
}

TEST(RecordingLoader, SchemaAndUsableData) {
    std::string wrong = kMinimal;
    wrong.replace(wrong.find("v1"), 2, "v2");
    EXPECT_EQ(loader_message(wrong), "Unsupported waveform schema: quellmar.waveform_recording.v2");
    // The schema name is compared with regard to case.
    std::string upper = kMinimal;
    upper.replace(upper.find("quellmar"), 8, "Quellmar");
    EXPECT_EQ(loader_message(upper), "Unsupported waveform schema: Quellmar.waveform_recording.v1");
    // A missing signals member makes the JSON invalid, while empty lists are valid JSON with
    // nothing to show.
    EXPECT_EQ(loader_message(R"({"schema":"quellmar.waveform_recording.v1","samples":[]})"),
              "Invalid waveform recording JSON");
    EXPECT_EQ(loader_message(R"({"schema":"quellmar.waveform_recording.v1","signals":[],"samples":[]})"),
              "Waveform recording contains no usable data");
    std::string with_unknown = kMinimal;
    // Index 1 is just after the opening brace, so the unknown members come even before the schema
    // and must be skipped there.
    with_unknown.insert(1, R"("extra":{"list":[1,{"a":[2]}]},"version":7,)");
    EXPECT_TRUE(loads(with_unknown));
}

// A text the reader refuses for one of its bounds says which, after the form's sentence; the
// signal list is bounded as it is read, before any step that works per signal.
TEST(RecordingLoader, RefusalsNameTheBoundTheTextPassed) {
    // A level value nests as deep as it likes (an unknown member's value is skipped uncounted).
    const std::string deep = R"({"schema":"quellmar.waveform_recording.v1","signals":[{"key":"k","label":"L","direction":"input"}],)"
                             R"("samples":[{"index":0,"time_ms":2,"values":{"k":)" +
                             std::string(200, '[') + std::string(200, ']') + "}}]}";
    // One byte more than the 16 MiB allowed for a single value, placed in an unknown member:
    // skipping a member does not exempt it from this bound.
    const std::string long_value = R"({"schema":"quellmar.waveform_recording.v1","x":")" +
                                   std::string((std::size_t{16} << 20) + 1, 'a') + R"(","signals":[],"samples":[]})";
    // Builds a document with the given number of signals and a single sample that sets only the
    // first.
    const auto signals = [](std::size_t count) {
        std::string text = R"({"schema":"quellmar.waveform_recording.v1","signals":[)";
        for (std::size_t i = 0; i < count; ++i)
            text += (i ? "," : "") + std::string(R"({"key":"k)") + std::to_string(i) + R"(","label":"L","direction":"input"})";
        return text + R"(],"samples":[{"index":0,"time_ms":2,"values":{"k0":1}}]})";
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // The nesting and value bounds add their reason to the sentence of the form being read. The
    // signal bound has one sentence of its own for both forms.
    const Case cases[] = {
        {"deep, compressed", kMagic + gzip(deep), "Invalid compressed Quellmar waveform: the JSON nests deeper than 127 levels"},
        {"deep, plain", deep, "Invalid waveform recording JSON: the JSON nests deeper than 127 levels"},
        {"long value, compressed", kMagic + gzip(long_value, 1),
         "Invalid compressed Quellmar waveform: the JSON holds a single value longer than 16 MiB"},
        {"20,001 signals, compressed", kMagic + gzip(signals(20'001), 1), "Waveform recording contains more than 20,000 signals"},
        {"20,001 signals, plain", signals(20'001), "Waveform recording contains more than 20,000 signals"},
    };
    for (const auto& c : cases) EXPECT_EQ(loader_message(c.bytes), c.message) << c.name;
    // The bound is inclusive: exactly 20,000 signals still load.
    EXPECT_TRUE(loads(kMagic + gzip(signals(20'000), 1)));
}

// A CSV file is what Export writes, not a recording.
TEST(RecordingLoader, AFormatThatIsOnlyWrittenIsNotReadAsARecording) {
    test::TempFolder dir;
    const auto csv = dir.path() / "export.csv";
    // The contents match no recording form, so the load fails as JSON, and the file's extension
    // adds the hint about CSV. A real recording under a .csv name does load.
    std::ofstream(csv) << "time_us,a\n0,1\n";
    LoadProgress progress;
    const auto loaded = load_recording_file(csv, std::nullopt, progress);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().message(),
              "Invalid waveform recording JSON: a CSV file is not a recording; load a .qm or .vcd file");
}

TEST(RecordingLoader, SmallFileThatExpandsWithoutBoundIsStopped) {
    // A few kilobytes of gzip that would decode to 24 MiB of white space.
    std::string bomb_text = R"({"schema":"quellmar.waveform_recording.v1","x":")";
    const std::string payload = bomb_text + std::string(std::size_t{24} << 20, ' ');
    const std::string bomb = kMagic + gzip(payload, 1);
    EXPECT_LT(bomb.size(), 200'000u);
    RecordingLoadLimits limits;
    // Must stay below 16 MiB, or the bound on a single value would stop the 24 MiB string first
    // and give another message.
    limits.decompressed_base_bytes = std::uint64_t{8} << 20;
    EXPECT_EQ(loader_message(bomb, limits),
              "Compressed Quellmar waveform expands beyond the 8 MiB load limit");
}

// Dense rows of levels (one per signal for each sample read, one per pin for each converted
// sample) are taken from a budget of a base plus so many levels per byte of text.
TEST(RecordingLoader, DenseRowsBeyondTheirTextAreRefusedBeforeTheyAreBuilt) {
    const auto document = [](std::size_t signals, std::size_t samples, const std::string& values) {
        std::string doc = R"({"schema":"quellmar.waveform_recording.v1","signals":[)";
        for (std::size_t i = 0; i < signals; ++i)
            doc += (i ? "," : "") + std::string(R"({"key":"k)") + std::to_string(i) + R"(","label":"L)" +
                   std::to_string(i) + R"(","direction":"input"})";
        doc += R"(],"samples":[)";
        for (std::size_t i = 0; i < samples; ++i)
            doc += (i ? "," : "") + std::string(R"({"index":0,"time_ms":0,"values":{)") + values + "}}";
        return doc + "]}";
    };
    RecordingLoadLimits limits;
    // With these limits a document may use 1,000 levels plus one for each byte of its text.
    limits.dense_levels_base = 1000;
    limits.dense_levels_per_text_byte = 1;
    const std::string over = "Waveform recording exceeds the bounded in-memory load budget";
    struct Case {
        const char* name;
        std::string doc;
        std::string message;
    };
    // Worked through: 4 signals by 200 samples are 800 levels, or 1,600 for both sets of rows,
    // against more than 12,000 bytes of text. 300 by 200 are 60,000 levels against a budget of
    // about 23,000. 50 by 70 are 3,500 levels, which fit into about 5,970 once, but 7,000 for both
    // sets do not.
    const std::vector<Case> cases = {
        {"rows that fit", document(4, 200, R"("k0":1,"k1":0,"k2":1,"k3":0)"), "<ok>"},
        {"many signals and empty samples", document(300, 200, ""), over},
        // The reader's rows fit; the converted ones, one level per signal twice over, do not.
        {"rows that fit only once", document(50, 70, ""), over},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loader_message(kMagic + gzip(c.doc), limits), c.message) << c.name;
        EXPECT_EQ(loader_message(c.doc, limits), c.message) << c.name << " (legacy)";
        // The same documents load with the default limits, so the refusals above come from the
        // budget and not from the documents.
        EXPECT_EQ(loader_message(c.doc), "<ok>") << c.name << " within the default budget";
    }
}

TEST(RecordingLoader, ProgressOfANativeFile) {
    const auto dir = test::fresh_test_dir("recording");
    std::string doc = R"({"schema":"quellmar.waveform_recording.v1","signals":[{"key":"k","label":"L","direction":"input"}],"samples":[)";
    for (int i = 0; i < 250; ++i) doc += (i ? "," : "") + std::string(R"({"index":)") + std::to_string(i) + R"(,"time_ms":)" + std::to_string(i) + R"(,"values":{"k":1}})";
    doc += "]}";
    test::write_file(dir / "p.qm", kMagic + gzip(doc));
    // The callback holds a reference to this list, so the list is declared before the progress
    // object and outlives it.
    std::vector<int> seen;
    LoadProgress progress([&](std::uint8_t p) { seen.push_back(p); });
    ASSERT_TRUE(load_recording_file(dir / "p.qm", std::nullopt, progress).ok());
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 2);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Sorted and without equal neighbours means strictly rising: no percentage is reported twice.
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 66), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 70), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 72), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 97), seen.end());
    EXPECT_EQ(seen.back(), 100);
    // The values 63 to 65 are never reported; progress goes from at most 62 straight to 66 or
    // above.
    for (const int p : seen) EXPECT_TRUE(p <= 62 || p >= 66);
}

TEST(RecordingLoader, FileErrors) {
    const auto dir = test::fresh_test_dir("recording");
    // One progress object serves both loads, as these checks look only at the errors.
    LoadProgress p;
    EXPECT_EQ(load_recording_file(dir / "absent.qm", std::nullopt, p).error().message(),
              "Unable to read " + (dir / "absent.qm").string());
    // Five bytes are fewer than the magic has, so the file is tried as JSON; the number in it is
    // valid JSON but not a recording.
    test::write_file(dir / "five.qm", "12345");
    EXPECT_EQ(load_recording_file(dir / "five.qm", std::nullopt, p).error().message(),
              "Invalid waveform recording JSON");
}

// A file whose device and signals come before its samples (as the writer orders them) has its
// rows built while the samples are read; with the device after them, the samples are kept and
// converted at the end. Both must load the very same waveform.
TEST(RecordingLoader, RowsBuiltWhileReadingMatchRowsConvertedAfterwards) {
    const std::string device_json =
        model::device_to_compact_json(test::make_device({test::make_pin("P1", "CLK"), test::make_pin("P2", "DATA"),
                                                         test::make_pin("P3", "IDLE")}));
    // Covers several ways to name a pin: by an id the device has, by an id it lacks, and by a name
    // in another letter case. The device's third pin has no signal at all.
    const std::string signals =
        R"([{"key":"a","label":"CLK","direction":"input","pin_id":"P1"},)"
        R"({"key":"b","label":"EXTRA","direction":"output","pin_id":"nowhere"},)"
        R"({"key":"c","label":"DATA","direction":"input","pin_name":"data"}])";
    // Mixes the shapes a sample can take: numbers and letters as levels, fractional times, a key
    // that no signal has at every fifth sample, and drives at every fourth. After sample 150 comes
    // one written as an array, with the key "a" given twice. The two paths must agree on all of
    // them.
    std::string samples = R"([{"index":0,"time_ms":0,"values":{"a":1,"b":0,"c":"z"}})";
    for (int i = 1; i < 300; ++i) {
        samples += R"(,{"index":)" + std::to_string(i) + R"(,"time_ms":)" + std::to_string(i) + ".5" +
                   R"(,"values":{"a":)" + std::to_string(i % 2) + R"(,"b":"x","c":)" + (i % 3 ? "1" : "\"h\"") +
                   (i % 5 == 0 ? R"(,"other":1)" : "") + "}" + (i % 4 == 0 ? R"(,"drives":{"b":0})" : "") + "}";
        if (i == 150) samples += R"(,[150,150,{"a":0,"a":1},{}])";
    }
    samples += "]";
    const auto load = [](const std::string& doc, const std::optional<model::JtagDevice>& current) {
        auto r = qm::read_recording_bytes(std::span(reinterpret_cast<const std::uint8_t*>(doc.data()), doc.size()),
                                          current);
        EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message());
        // A failed load gives an empty waveform, so the comparisons below can still run.
        return r.ok() ? std::move(r.value()) : model::LoadedWaveform{};
    };
    const std::string schema = R"({"schema":"quellmar.waveform_recording.v1","source":"s")";
    // Stands in when the document's device is null. It shares only the pin P1 with the recorded
    // device.
    const std::optional<model::JtagDevice> current =
        test::make_device({test::make_pin("P1", "CLK"), test::make_pin("Q", "OTHER")}, "DUT");
    struct Case {
        const char* name;
        std::string device;
        std::optional<model::JtagDevice> current;
    };
    for (const Case& c : {Case{"recorded device", device_json, std::nullopt}, Case{"no device", "null", std::nullopt},
                          Case{"the current device", "null", current}}) {
        const std::string head = schema + R"(,"device":)" + c.device + R"(,"signals":)" + signals;
        const std::string before = head + R"(,"samples":)" + samples + "}";
        // Same members with the device last, so the pins are not known while the samples are read.
        const std::string after =
            schema + R"(,"signals":)" + signals + R"(,"samples":)" + samples + R"(,"device":)" + c.device + "}";
        // One document is compressed and the other plain, so this also compares the two forms.
        const auto built = load(kMagic + gzip(before), c.current);
        const auto converted = load(after, c.current);
        EXPECT_EQ(built.device, converted.device) << c.name;
        EXPECT_EQ(built.signal_pins, converted.signal_pins) << c.name;
        EXPECT_EQ(built.segments, converted.segments) << c.name;
        EXPECT_EQ(built.source, converted.source) << c.name;
        // 300 object samples and the array one. The count also catches two failed loads, whose
        // empty waveforms would compare equal.
        ASSERT_EQ(built.samples.size(), 301u) << c.name;
        EXPECT_TRUE(built.samples == converted.samples) << c.name;
        EXPECT_EQ(load(before, c.current).samples, built.samples) << c.name << " (legacy)";
    }
}

}  // namespace
}  // namespace qv::formats
