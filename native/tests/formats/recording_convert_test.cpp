/*
 * Feeds small JSON recordings through the reader and then the converter, and checks the device,
 * rows and segments that come out. Most tests parse the whole text first and convert the result
 * with no budget. The last one instead passes a single budget and row builder through both stages,
 * so rows built while reading must join up with samples converted afterwards.
 */
#include "formats/qm/recording_convert.h"

#include <gtest/gtest.h>

#include <cmath>

#include "formats/qm/recording_reader.h"
#include "model/device_json_writer.h"
#include "support/recording_test_support.h"

namespace qv::formats {
namespace {

// A document that fails to parse is recorded as a test failure and an empty recording is returned,
// so the calling test goes on without touching the value of a failed result.
qm::WaveformRecording parse(const std::string& text) {
    auto doc = qm::read_recording_document_text(text);
    EXPECT_TRUE(doc.ok()) << doc.error();
    return doc.ok() ? std::move(doc.value()) : qm::WaveformRecording{};
}

// The second sample leaves out signal b and has no drives, which gives the tests a missing level
// and a missing drive list. A later test also cuts the device_name member out of this exact text,
// so its spelling and spacing matter.
const std::string kTwoSignals =
    R"({"schema":"quellmar.waveform_recording.v1","signals":[)"
    R"({"key":"a","label":"CLK","direction":"input","device_name":"DUT"},)"
    R"({"key":"b","label":"NEW","direction":"output","pin_id":"zz"}],)"
    R"("samples":[{"index":4,"time_ms":2,"values":{"a":1,"b":"z"},"drives":{"b":0}},)"
    R"({"index":9,"time_ms":9,"values":{"a":"x"}}]})";

TEST(ConvertRecording, FallbackDeviceFromSignals) {
    LoadProgress p;
    auto r = qm::convert_recording(parse(kTwoSignals), std::nullopt, p);
    ASSERT_TRUE(r.ok());
    const auto& d = r->device;
    EXPECT_EQ(d.id, "recording-device");
    EXPECT_EQ(d.name, "DUT");
    EXPECT_EQ(d.manufacturer, "Recording");
    EXPECT_EQ(d.part_number, "QMWAVE");
    ASSERT_EQ(d.pins.size(), 2u);
    EXPECT_EQ(d.pins[0].id, "recording-pin-0");
    EXPECT_EQ(d.pins[0].number, "0");
    EXPECT_EQ(d.pins[1].id, "zz");
    EXPECT_EQ(d.pins[1].display_order, 1u);
    // Level codes seen here are 1 for high, 2 for "z" and 3 for "x" or unknown.
    EXPECT_EQ(r->samples[0].levels, (std::vector<std::uint8_t>{1, 2}));
    // Signal a has no drive entry in this sample, so it gets 3, while b keeps its 0.
    EXPECT_EQ(r->samples[0].drives, (std::vector<std::uint8_t>{3, 0}));
    EXPECT_TRUE(r->samples[1].drives.empty());
    EXPECT_EQ(r->samples[1].levels, (std::vector<std::uint8_t>{3, 3}));  // missing key is unknown
    // The document lists no segments, so one is made from the first sample to the last: 2 ms and 9
    // ms become 2000 and 9000 microseconds.
    EXPECT_EQ(r->segments, (std::vector<model::CaptureSegment>{{2000, 9000, std::nullopt}}));
    // Pin state follows the last sample, where a is "x", not the 1 it had in the first.
    EXPECT_EQ(d.pins[0].value, model::LogicState::X);
    EXPECT_FALSE(d.pins[1].drive);  // the last sample carries no drive data
}

// The current device is chosen because its name equals the signals' device_name. Its pins keep
// their positions, and signals that match none are added behind them.
TEST(ConvertRecording, CurrentDeviceByNameHidesUnusedPinsAndAppendsNewOnes) {
    auto current = test::make_device({test::make_pin("p1", "RST"), test::make_pin("p2", "CLK")}, "DUT");
    LoadProgress p;
    auto r = qm::convert_recording(parse(kTwoSignals), current, p);
    ASSERT_TRUE(r.ok());
    const auto& pins = r->device.pins;
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_FALSE(pins[0].visible);
    EXPECT_TRUE(pins[1].visible);  // CLK matched by label
    EXPECT_TRUE(pins[2].visible);  // appended for the unmatched signal
    EXPECT_EQ(pins[2].display_order, 2u);
    // Entries follow signal order and hold pin indexes: a goes to CLK at index 1, b to the
    // appended pin at index 2.
    EXPECT_EQ(r->signal_pins, (std::vector<std::uint64_t>{1, 2}));

    // Without device_id and device_name the fallback device is used even with a current device.
    std::string anonymous = kTwoSignals;
    // The count of 20 is the exact length of the searched text, so the JSON stays valid after the
    // cut.
    anonymous.erase(anonymous.find(R"(,"device_name":"DUT")"), 20);
    auto f = qm::convert_recording(parse(anonymous), current, p);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f->device.name, "Loaded waveform");
}

// Each step sets one member and expects the pin it leads to, which shows that number, name and
// label match without regard to case and that a label can match a custom name.
TEST(ConvertRecording, SignalBindingRules) {
    std::vector<model::Pin> pins = {test::make_pin("id1", "Name1"), test::make_pin("id2", "Name2")};
    pins[0].number = "A1";
    pins[1].custom_name = "Alias";
    qm::RecordingSignal s;
    s.pin_id = "id2";
    EXPECT_EQ(qm::find_signal_pin(pins, s), 1u);
    s = {};
    s.pin_number = "a1";
    EXPECT_EQ(qm::find_signal_pin(pins, s), 0u);
    s = {};
    s.pin_name = "NAME2";
    EXPECT_EQ(qm::find_signal_pin(pins, s), 1u);
    s = {};
    s.label = "alias";
    EXPECT_EQ(qm::find_signal_pin(pins, s), 1u);
    s.pin_id = "";  // empty members are skipped
    EXPECT_EQ(qm::find_signal_pin(pins, s), 1u);
    s.label = "none";
    EXPECT_FALSE(qm::find_signal_pin(pins, s));
    EXPECT_FALSE(qm::find_signal_pin({}, s));
}

TEST(ConvertRecording, TimesAndUsableData) {
    struct Case {
        double ms;
        std::uint64_t us;
    };
    // Milliseconds are rounded to the nearest microsecond: 0.0015 ms is 1.5 and gives 2, 0.0004 ms
    // is 0.4 and gives 0. Negative and NaN times become 0, and a value too large for 64 bits stops
    // at the maximum.
    for (const Case c : {Case{1.5, 1500}, Case{0.0004, 0}, Case{-5, 0}, Case{0.0015, 2}, Case{1e300, UINT64_MAX},
                         Case{std::nan(""), 0}})
        EXPECT_EQ(qm::time_ms_to_us(c.ms), c.us) << c.ms;
    LoadProgress p;
    auto empty = qm::convert_recording(parse(R"({"schema":"s","signals":[],"samples":[]})"), std::nullopt, p);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().message(), "Waveform recording contains no usable data");
}

// Values cannot be tied to pins until the signals are known, so a document in this order needs its
// samples held until then.
TEST(ConvertRecording, SamplesBeforeSignalsAreBoundAfterwards) {
    const std::string reordered =
        R"({"samples":[{"index":0,"time_ms":1,"values":{"a":"h"}}],"schema":"s",)"
        R"("signals":[{"key":"a","label":"L","direction":"input"}]})";
    LoadProgress p;
    auto r = qm::convert_recording(parse(reordered), std::nullopt, p);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->samples[0].levels, std::vector<std::uint8_t>{1});
}

TEST(ConvertRecording, ProgressOverTheSamples) {
    std::string doc = R"({"schema":"s","signals":[{"key":"a","label":"L","direction":"input"}],"samples":[)";
    for (int i = 0; i < 250; ++i) doc += (i ? "," : "") + std::string(R"({"index":0,"time_ms":0,"values":{}})");
    doc += "]}";
    std::vector<int> seen;
    LoadProgress p([&](std::uint8_t v) { seen.push_back(v); });
    ASSERT_TRUE(qm::convert_recording(parse(doc), std::nullopt, p).ok());
    EXPECT_EQ(seen.front(), 70);
    EXPECT_EQ(seen[1], 72);
    EXPECT_EQ(seen[2], 73);  // 72 + k * 25 / 250 first grows at k = 12
    EXPECT_EQ(seen.back(), 100);
    // The sample range ends at 72 + 25 = 97, and 100 is reported once the conversion is complete.
    EXPECT_EQ(seen[seen.size() - 2], 97);
}

// Rows built while reading are held against the load budget as they will be taken. When the
// text read so far cannot cover them, the remaining samples are kept and converted at the end;
// text that follows the samples may still cover the whole load, which then comes out the same.
TEST(ConvertRecording, RowsTheBudgetCannotHoldYetAreConvertedAtTheEnd) {
    // With 200 pins and two signals, a row takes 200 levels while its text is about 50 bytes. A
    // thousand rows need 200,000 levels, far more than the samples' own text pays for.
    std::string doc = R"({"schema":"quellmar.waveform_recording.v1","device":)" +
                      model::device_to_compact_json(test::make_device([] {
                          std::vector<model::Pin> pins;
                          for (int p = 0; p < 200; ++p) pins.push_back(test::make_pin("P" + std::to_string(p), "S" + std::to_string(p)));
                          return pins;
                      }())) +
                      R"(,"signals":[{"key":"k0","label":"S0","direction":"input","pin_id":"P0"},)"
                      R"({"key":"k1","label":"S1","direction":"input","pin_id":"P1"}],"samples":[)";
    for (int i = 0; i < 1000; ++i)
        doc += (i ? "," : "") + std::string(R"({"index":)") + std::to_string(i) + R"(,"time_ms":)" +
               std::to_string(i) + R"(,"values":{"k0":1,"k1":0}})";
    // These 300,000 bytes come after the samples and lift the allowance above the 200,000 levels
    // needed.
    doc += R"(],"padding":")" + std::string(300000, '.') + R"("})";

    RecordingLoadLimits limits;
    // No free allowance and one level per byte of text, so what may be held depends on how much
    // has been read.
    limits.dense_levels_base = 0;
    limits.dense_levels_per_text_byte = 1;
    DenseLevelBudget budget(limits);
    LoadProgress p;
    qm::LoadedRowBuilder rows(std::nullopt, &budget);
    std::size_t at = 0;
    // Copies the next piece of the text and moves the position on. At the end it returns 0 bytes,
    // and it must not outlive doc and at, which it captures by reference.
    const base::json::ByteChunkSource whole = [&](std::span<char> out) -> Result<std::size_t, std::string> {
        const std::size_t n = std::min(out.size(), doc.size() - at);
        std::copy_n(doc.data() + at, n, out.data());
        at += n;
        return n;
    };
    auto read = qm::read_recording_document(whole, &budget, &rows);
    ASSERT_TRUE(read.ok()) << read.error();
    // Some rows were built, then the budget of the text read so far ran short of them.
    EXPECT_GT(rows.rows().size(), 0u);
    EXPECT_GT(read->samples.size(), 0u);
    // Takes the same budget and builder as the read, because the rows already built are in the
    // builder and the recording holds just the remaining samples.
    auto hybrid = qm::convert_recording(std::move(read.value()), std::nullopt, p, &budget, &rows);
    ASSERT_TRUE(hybrid.ok()) << hybrid.error().message();

    // The reference result: the same text converted in one go, without budget or builder.
    auto plain = qm::convert_recording(parse(doc), std::nullopt, p);
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(hybrid->device, plain->device);
    ASSERT_EQ(hybrid->samples.size(), 1000u);
    EXPECT_TRUE(hybrid->samples == plain->samples);
}

}  // namespace
}  // namespace qv::formats
