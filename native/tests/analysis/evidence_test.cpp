/*
 * Exercises the evidence document that build_waveform_evidence makes from a device, its sample
 * rows, a log and facts about the capture. Helpers supply small fixed inputs; the tests put them
 * in an EvidenceInputs and read members of the result, or turn it into JSON text through pretty.
 * One test compares that whole text with a golden file, so small_device, small_rows and log_of
 * cannot change without changing the expected document. Further tests call the transition, log,
 * time window and clock functions directly.
 */
#include "analysis/evidence/record_range.h"
#include "analysis/evidence/waveform_evidence.h"
#include "base/json/json_writer.h"
#include "golden_file.h"
#include "validation_fixture.h"

#include <gtest/gtest.h>

namespace qv::analysis::evidence {
namespace {

using namespace qv::analysis::testing_fixture;

model::JtagDevice small_device() {
    model::JtagDevice d;
    d.id = "bsdl-U1";
    d.name = "U1";
    d.manufacturer = "Intel";
    d.part_number = "5CSEMA5F31C6";
    d.ir_length = 10;
    // Default, input, power and bidirectional pins stand side by side, and the first alone gets a
    // custom name, so lanes with and without one occur in the same document.
    d.pins = {pin("p1", "IOV16", "V16"), pin("p2", "KEY0", "AA14", model::PinDirection::Input),
              pin("p3", "VCC", "A1", model::PinDirection::Power), pin("p4", "IOW16", "W16", model::PinDirection::Bidir, false)};
    d.pins[0].custom_name = "LED0";
    return d;
}

// The steps are uneven (1000, 1500 and 1000 us), and the last row holds one level instead of two,
// so the second lane has no reading at 3500 us.
std::vector<model::HistorySample> small_rows() {
    return {row_at(0, {0, 1}), row_at(1000, {2, 1}), row_at(2500, {1, 3}), row_at(3500, {1})};
}

// Numbers start at 1 and go into the message and the third field. The time text uses i % 10, so
// entry 10 reads 00:00:00.000 again; in longer logs the number gives the order, not the time.
std::vector<activity::ActivityLogEntry> log_of(std::size_t count) {
    std::vector<activity::ActivityLogEntry> log;
    for (std::size_t i = 1; i <= count; ++i)
        log.push_back({"00:00:0" + std::to_string(i % 10) + ".000", "line " + std::to_string(i), i,
                       static_cast<activity::LogLevel>(i % 5)});
    return log;
}

std::string pretty(const WaveformEvidence& evidence) {
    std::string out;
    auto writer = base::json::JsonWriter::into(out, base::json::JsonStyle::Pretty);
    write_waveform_evidence(writer, evidence);
    return out;
}

TEST(WaveformEvidence, DocumentMatchesItsGoldenFile) {
    const model::JtagDevice device = small_device();
    const auto rows = small_rows();
    const auto log = log_of(3);
    backends::AdapterDescriptor adapter{"USB-Blaster", std::string("91d28408"), 0x09fb, 0x6001, 1, 4,
                                        backends::AdapterKind::UsbBlaster};
    backends::ChainScanReport chain{0, {{"02D120DD", "5CSEMA5", 1, false}}, "1) USB-Blaster", std::string("USB-Blaster")};
    EvidenceInputs in;
    in.device = &device;
    in.rows = rows;
    in.source_label = "generated-test";
    in.tck_hz = 6'000'000;
    in.adapter = &adapter;
    in.chain = &chain;
    // JSON has no number form for NaN, so the golden text also fixes how a rate that is not a
    // number is handled.
    in.effective_samples_per_second = std::numeric_limits<double>::quiet_NaN();
    in.log = log;
    // A fixed time keeps the text the same on each run; the real clock would break the golden
    // comparison.
    in.generated_at_unix_ms = 1'765'000'000'123;
    WaveformEvidence evidence = build_waveform_evidence(in);
    // Added after the build, because members stays open to further sections; pretty writes this
    // one along with the built ones.
    evidence.members["qm_io_demo_analysis"] = {{"available", false}, {"reason", "Stop capture before analyzing a completed scan."}};
    expect_golden("waveform_evidence.json", pretty(evidence));
}

TEST(WaveformEvidence, SourceLabelDecidesModeBasisAndNote) {
    struct Case {
        std::string_view label;
        std::string_view mode, basis, timing_mode, note_start;
    };
    const Case cases[] = {
        {"generated-test", "generated", "generated_microseconds", "host_timestamps", "Generated data"},
        {"fpga-sampler-hardware-ticks", "fpga_sampler", "fpga_sampler_ticks", "hardware_ticks", "Hardware timestamps are"},
        {"usb-blaster-quartus-microseconds", "boundary_scan", "host_monotonic_microseconds", "host_timestamps",
         "Boundary Scan or host"},
    };
    const model::JtagDevice device = small_device();
    const auto rows = small_rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EvidenceInputs in;
        in.device = &device;
        in.rows = rows;
        in.source_label = c.label;
        in.tck_hz = 1000;
        // A running scan is what makes the state read "recording" below, whichever label is used.
        in.scan_running = true;
        const auto e = build_waveform_evidence(in);
        const auto& capture = e.members.at("capture");
        EXPECT_EQ(capture.at("selected_capture_mode"), c.mode);
        EXPECT_EQ(capture.at("waveform_capture_mode"), c.mode);
        EXPECT_EQ(capture.at("timestamp_source"), c.basis);
        EXPECT_EQ(capture.at("timing_mode"), c.timing_mode);
        EXPECT_EQ(capture.at("state"), "recording");
        // rfind with start position 0 can match at the very beginning alone, so a result of 0
        // means the note starts with note_start.
        EXPECT_EQ(capture.at("source_note").get<std::string>().rfind(c.note_start, 0), 0u);
        // No adapter or chain was given and small_device has no idcode. These members must still
        // exist with a null value, since at() throws on a missing key.
        EXPECT_TRUE(e.members.at("board").at("adapter").is_null());
        EXPECT_TRUE(e.members.at("board").at("interface").is_null());
        EXPECT_TRUE(e.members.at("board").at("jtag_chain").is_null());
        EXPECT_EQ(e.members.at("board").at("tck_hz"), 1000);
        EXPECT_TRUE(e.members.at("board").at("managed_device").at("idcode").is_null());
    }
    // A proven hardware capture gets the first note.
    const model::JtagDevice fixture = led_fixture();
    // The label is not in the table above; here the samples themselves must earn the note, which
    // is compared in full.
    const auto led_rows = led_counter_rows(1000);
    EvidenceInputs in;
    in.device = &fixture;
    in.rows = led_rows;
    in.source_label = "hardware-capture";
    EXPECT_EQ(build_waveform_evidence(in).members.at("capture").at("source_note"),
              "Hardware-timestamped FPGA sampler data passed the full stable <=1 ms proof gate.");
}

TEST(WaveformEvidence, TransitionsSkipZAndTheTruncationFlagFollowsDroppedEvents) {
    // One lane reading 0, z, 1, z, 0, ...: every binary change is an event, yet the proof
    // checks count no transition at all because each z breaks the chain.
    model::JtagDevice d;
    d.pins = {pin("p", "S", "1")};
    std::vector<model::HistorySample> rows;
    // Even k gives the binary readings 0, 1, 0, 1 and odd k gives z. That makes
    // kMaxTransitionEvents + 2 binary readings and so kMaxTransitionEvents + 1 changes, one more
    // than the list may hold.
    for (std::uint64_t k = 0; k < 2 * (kMaxTransitionEvents + 2); ++k)
        rows.push_back(row_at(k, {static_cast<std::uint8_t>(k % 2 ? model::kLevelZ : (k / 2) % 2)}));
    EvidenceInputs in;
    in.device = &d;
    in.rows = rows;
    in.source_label = "generated-test";
    const auto e = build_waveform_evidence(in);
    EXPECT_EQ(e.validation.transition_count, 0u);
    EXPECT_EQ(e.members.at("transitions").size(), kMaxTransitionEvents);
    EXPECT_EQ(e.members.at("transition_events_truncated"), true);
    // The first change runs from the 0 at k = 0 to the 1 at k = 2, across the z at 1 us. It
    // carries the time of the later reading: 2 us, or 0.002 ms.
    EXPECT_EQ(e.members.at("transitions").at(0),
              nlohmann::json({{"from", 0}, {"signal", "p::S"}, {"time_ms", 0.002}, {"to", 1}}));

    // Exactly at the limit nothing is dropped.
    const auto exact = transition_events(validation::select_digital_signals(d.pins),
                                         std::span(rows).first(2 * kMaxTransitionEvents + 1));
    // The first 2 * kMaxTransitionEvents + 1 rows hold kMaxTransitionEvents + 1 binary readings,
    // hence exactly kMaxTransitionEvents changes. A full list alone must not set the flag.
    EXPECT_EQ(exact.events.size(), kMaxTransitionEvents);
    EXPECT_FALSE(exact.truncated);
}

TEST(WaveformEvidence, RecentLogsKeepTheNewestFiftyOldestFirst) {
    // Empty, below the limit and above it: 0 and 30 entries are kept whole, 120 are cut to 50.
    for (const std::size_t count : {std::size_t{0}, std::size_t{30}, std::size_t{120}}) {
        const auto log = log_of(count);
        const nlohmann::json list = recent_log_json(log, kEvidenceLogEntries);
        EXPECT_EQ(list.size(), std::min<std::size_t>(count, 50));
        if (count == 120) {
            // Of 120 entries the first 70 are dropped, so the list runs from 71 to 120 in the
            // order of the log.
            EXPECT_EQ(list.front().at("message"), "line 71");
            EXPECT_EQ(list.back().at("message"), "line 120");
        }
    }
}

TEST(WaveformEvidence, LanesWithTheSameKeyShareOneSampleMember) {
    model::JtagDevice d;
    // Same id and name but different pad numbers: both lanes get the key p::A. The later lane
    // decides the value, so the row at 1.5 ms reads 1, not 0, and the row at 2.0 ms reads "x"
    // because its second level is absent.
    d.pins = {pin("p", "A", "1"), pin("p", "A", "2")};
    const std::vector<model::HistorySample> rows{row_at(1500, {0, 1}), row_at(2000, {1})};
    EvidenceInputs in;
    in.device = &d;
    in.rows = rows;
    const std::string text = pretty(build_waveform_evidence(in));
    const auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc.at("waveform_samples"),
              nlohmann::json::parse(R"([{"p::A": 1, "time_ms": 1.5}, {"p::A": "x", "time_ms": 2.0}])"));
}

TEST(RecordRange, BothWindowEndsAreInclusive) {
    const std::vector<model::HistorySample> rows{row_at(99, {}), row_at(100, {}), row_at(150, {}), row_at(200, {}),
                                                 row_at(201, {})};
    // The cursor is carried from call to call and must start at 0 for a new pass. The loop ends at
    // the first empty result, with 99 skipped and 201 refused.
    std::size_t position = 0;
    std::vector<std::uint64_t> times;
    while (auto row = next_record_in_range(rows, position, 100, 200)) times.push_back(row->time_us);
    EXPECT_EQ(times, (std::vector<std::uint64_t>{100, 150, 200}));
    // The cursor ends at 5, past the row at 201 too, so a further call has nothing left to look
    // at.
    EXPECT_EQ(position, rows.size());
}

}  // namespace
}  // namespace qv::analysis::evidence

namespace qv::analysis::evidence {
namespace {

// The result is unsigned, so a negative count has to become 0 instead of wrapping to a huge time.
// Parts of a millisecond are cut off, not rounded: 123,999 us at the end gives 123 ms.
TEST(ReportClock, TimesBefore1970ReadAsZero) {
    using namespace std::chrono;
    EXPECT_EQ(unix_ms_of(system_clock::time_point(seconds(-5))), 0u);
    EXPECT_EQ(unix_ms_of(system_clock::time_point(microseconds(1'765'000'000'123'999))), 1'765'000'000'123u);
}

}  // namespace
}  // namespace qv::analysis::evidence
