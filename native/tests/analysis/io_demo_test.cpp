/*
 * Runs analyze_io_demo_capture on a synthetic capture that passes, then spoils one thing at a time
 * and reads which check reacts. Scenario owns the device, the capture record, the segments and the
 * samples, and its run method hands them to the analysis. A test changes the fields, calls
 * bind_model again if the device change should count as present at acquisition, and then runs. The
 * result is a JSON document, searched by check id through check_of or compared whole with a golden
 * file. The last test covers the idcode and opcode rules without a capture.
 */
#include "analysis/io_demo/io_demo_analysis.h"
#include "base/json/json_tree.h"
#include "golden_file.h"
#include "model/acquisition_model.h"

#include <gtest/gtest.h>

namespace qv::analysis::io_demo {
namespace {

using nlohmann::json;
using testing_fixture::expect_golden;

// In microseconds: the twelfth sample, at 11 s, falls exactly on the end of the segment.
constexpr std::uint64_t kEnd = 11'000'000;

// Builds the pin the analysis expects for a signal, so an unchanged Scenario passes the mapping
// checks. No custom name is set, which leaves the plain name to serve as the alias.
model::Pin demo_pin(const IoDemoSignal& s) {
    model::Pin p;
    p.id = "pin-" + std::string(s.name);
    p.name = std::string(s.name);
    p.number = std::string(s.pad);
    switch (s.kind) {
        case IoDemoSignalKind::Input:
            p.direction = model::PinDirection::Input;
            // An input gets no high impedance control; adding one makes its mapping inconclusive.
            p.bsr_cell = s.input_cell;
            p.bsr_function = "input";
            break;
        case IoDemoSignalKind::Output:
            p.direction = model::PinDirection::Output;
            p.bsr_cell = s.output_cell;
            p.bsr_function = "output3";
            p.bsr_high_impedance = model::BsrHighImpedanceControl{s.control_cell, true, model::BsrDisabledResult::Z};
            break;
        case IoDemoSignalKind::Bidir:
            p.direction = model::PinDirection::Bidir;
            // A bidirectional pin is described from its input side but keeps the control cell of
            // its output driver. For gpio_io_1 that means data cell 1224 and control cell 1225;
            // the value true is the one that disables the driver.
            p.bsr_cell = s.input_cell;
            p.bsr_function = "input";
            p.bsr_high_impedance = model::BsrHighImpedanceControl{s.control_cell, true, model::BsrDisabledResult::Z};
            break;
    }
    return p;
}

// A DE1-SoC capture of the demo design that passes every check: 12 samples one second apart,
// the eight constants at their levels and the three clocks toggling.
struct Scenario {
    model::JtagDevice device;
    std::optional<model::JtagDevice> acquisition_model;
    model::CaptureSegmentMeta meta;
    std::vector<model::CaptureSegment> segments;
    std::vector<model::HistorySample> samples;
    // Kept apart from meta.source, so a test can change the label given to the analysis while the
    // acquisition record keeps the old one.
    std::string source = std::string(kIoDemoSource);
    bool running = false;

    Scenario() {
        device.id = "bsdl-5CSEMA5";
        device.name = "5CSEMA5";
        device.manufacturer = "Intel";
        device.part_number = "5CSEMA5F31C6";
        device.ir_length = 10;
        device.bsr_length = 1485;
        device.idcode = "0x02D120DD";
        device.idcode_mask = "0xFFFFFFFF";
        device.idcode_patterns = {{"0x02D120DD", "0xFFFFFFFF"}};
        device.sample_instruction = model::JtagInstruction{"SAMPLE", "0000000101", 5};
        // Pins follow the order of kIoDemoSignals, and the levels in each row use the same order.
        // Tests therefore reach a signal by one index in both: 2 is gpio_in_1, for example.
        for (const IoDemoSignal& s : kIoDemoSignals) device.pins.push_back(demo_pin(s));
        meta.outcome = model::AcquisitionOutcome::Completed;
        meta.source = source;
        meta.segment_start_us = 0;
        meta.segment_started_unix_ms = 1'765'000'000'000;
        meta.completed_end_us = kEnd;
        // Start, end and start time repeat the values in meta. The analysis accepts the segment
        // when the two sides agree, so a test that moves one side must move the other unless the
        // mismatch is the point.
        segments = {{0, kEnd, 1'765'000'000'000}};
        for (std::uint64_t k = 0; k <= 11; ++k) {
            model::HistorySample row;
            row.time_us = k * 1'000'000;
            const auto clock = static_cast<std::uint8_t>(k % 2);
            // Entries 0 to 7 are the constants, with reset_n at 0 and io_release at 1; entries 8
            // to 10 are the clocks. A clock equal to k % 2 changes between all neighbours, giving
            // 11 transitions in 12 samples.
            row.levels = {1, 0, 1, 0, 1, 0, 1, 0, clock, clock, clock};
            samples.push_back(std::move(row));
        }
        bind_model();
    }
    // The device as it was at acquisition: the current one.
    void bind_model() {
        // Copy and hash must be renewed together, after the last change to the device. Otherwise
        // the analysis stops at the model comparison and produces no checks to read.
        acquisition_model = device;
        meta.model_sha256 = model::device_model_sha256(device).value();
    }
    json run() const {
        // The inputs point at members of this object, so the analysis has to finish before the
        // Scenario goes away; the returned document is its own value.
        IoDemoInputs in;
        in.scan_running = running;
        in.segments = segments;
        in.acquisition = &meta;
        in.acquisition_model = &acquisition_model;
        in.device = &device;
        in.source_label = source;
        in.samples = samples;
        // A few dropped samples do not by themselves prevent a match: the clean capture passes
        // with this count.
        in.dropped_samples = 3;
        // Fixed, so that the golden text does not depend on when the test runs.
        in.generated_at_unix_ms = 1'765'000'011'000;
        return analyze_io_demo_capture(in);
    }
};

// Returns a reference into doc. A temporary from run() can be used within the same expression, but
// a caller that keeps the reference must first store the document in a variable.
const json& check_of(const json& doc, std::string_view id) {
    for (const json& c : doc.at("analysis").at("checks"))
        if (c.at("id") == id) return c;
    // A wrong or renamed id ends the test with an exception instead of passing unnoticed.
    throw std::runtime_error("no check " + std::string(id));
}

std::string pretty(const json& doc) {
    std::string out;
    auto writer = base::json::JsonWriter::into(out, base::json::JsonStyle::Pretty);
    base::json::write_json_tree(writer, doc);
    return out;
}

TEST(IoDemoAnalysis, CleanCaptureMatchesItsGoldenFile) {
    const json doc = Scenario().run();
    EXPECT_EQ(doc.at("analysis").at("status"), "IO_TRENDS_MATCH");
    // Even a capture that passes stays NOT_PROVEN: matching trends are not taken as acceptance of
    // the hardware.
    EXPECT_EQ(doc.at("analysis").at("hardware_acceptance"), "NOT_PROVEN");
    EXPECT_EQ(doc.at("analysis").at("checks").size(), 26u);
    expect_golden("qm_io_demo_analysis.json", pretty(doc));
}

TEST(IoDemoAnalysis, UnavailableAndIneligibleCaptures) {
    struct Case {
        std::string_view name;
        std::function<void(Scenario&)> change;
        // False for a running scan or an absent segment, where the analysis answers with a reason
        // but no eligibility section. The other cases have a completed segment to judge and get
        // both that section and a status.
        bool has_eligibility;
        std::string_view reason;
    };
    const Case cases[] = {
        {"running capture", [](Scenario& s) { s.running = true; }, false,
         "Stop capture before analyzing a completed scan."},
        {"no segment", [](Scenario& s) { s.segments.clear(); }, false,
         "No completed capture segment; prior/imported samples cannot establish a new JTAG scan."},
        {"interrupted",
         [](Scenario& s) {
             // The reason joins the outcome and the failure text. The next case sets no failure,
             // and its reason ends in "no completed acquisition" instead.
             s.meta.outcome = model::AcquisitionOutcome::Interrupted;
             s.meta.failure = "USB cable removed";
         },
         true, "No successful uninterrupted local capture stop: outcome Interrupted; USB cable removed"},
        {"never started", [](Scenario& s) { s.meta.outcome = model::AcquisitionOutcome::NotStarted; }, true,
         "No successful uninterrupted local capture stop: outcome NotStarted; no completed acquisition"},
        {"model changed since acquisition", [](Scenario& s) { s.device.pins[0].custom_name = "renamed"; }, true,
         "Device, pin alias, direction, order, or BSR mapping differs from acquisition; retained data cannot be "
         "reinterpreted as this model."},
        {"no start time on either side",
         [](Scenario& s) {
             // With both times absent the two sides would compare equal, but two unknown times do
             // not show that the segment belongs to the acquisition, so it is refused.
             s.meta.segment_started_unix_ms.reset();
             s.segments[0].started_unix_ms.reset();
         },
         true, "Latest segment or source is not the locally completed acquisition."},
        {"other source label", [](Scenario& s) { s.source = "recording-file"; }, true,
         "Latest segment or source is not the locally completed acquisition."},
        {"segment ends elsewhere", [](Scenario& s) { s.segments[0].end_us += 1; }, true,
         "Latest segment or source is not the locally completed acquisition."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        // bind_model is not called after the change. The renamed pin therefore differs from the
        // copy taken by the constructor, which is what that case needs.
        c.change(s);
        const json doc = s.run();
        EXPECT_EQ(doc.at("available"), false);
        EXPECT_EQ(doc.at("hardware_acceptance"), "NOT_PROVEN");
        EXPECT_EQ(doc.at("reason"), c.reason);
        EXPECT_EQ(doc.contains("capture_eligibility"), c.has_eligibility);
        EXPECT_EQ(doc.contains("status"), c.has_eligibility);
    }
}

TEST(IoDemoAnalysis, SampleWindowAndSpanLimits) {
    Scenario s;
    s.samples.front().time_us = 1;  // the span becomes 10,999,999 us: still enough
    // The extra row goes in front, leaving 13 samples: one at 0, one at 1 us and the rest from 1 s
    // to 11 s.
    s.samples.insert(s.samples.begin(), model::HistorySample{{0, 1}, {}, 0, 0});
    s.samples.front().time_us = 0;
    // Both starts move together, or the segment would no longer match the acquisition. The row at
    // 0 drops out, so 12 samples remain and the span is 11,000,000 - 1 us.
    s.segments[0].start_us = s.meta.segment_start_us = 1;  // ... and the sample at 0 lies outside
    json doc = s.run();
    EXPECT_EQ(doc.at("analysis").at("sample_count"), 12);
    EXPECT_EQ(doc.at("analysis").at("span_us"), 10'999'999);

    Scenario exact;
    // The segment still ends at 11 s, so the verdict rests on the first and last sample, not on
    // the segment bounds. A span equal to the minimum passes.
    exact.samples.pop_back();  // last sample at 10 s: exactly 10,000,000 us
    EXPECT_EQ(check_of(exact.run(), "capture_span").at("status"), "PASS");
    // One microsecond less gives 9,999,999 us. The reset_n gate becomes inconclusive as well,
    // although its levels are unchanged, because the gates rest on the span check.
    exact.samples.back().time_us -= 1;
    const json short_span = exact.run();
    EXPECT_EQ(check_of(short_span, "capture_span").at("status"), "INCONCLUSIVE");
    EXPECT_EQ(check_of(short_span, "capture_span").at("detail"),
              "A single completed segment must span at least 10000000 us; supplied endpoint span Some(9999999) us.");
    EXPECT_EQ(check_of(short_span, "gate.reset_n").at("status"), "INCONCLUSIVE");

    Scenario duplicate;
    // Two samples now share 4 s while the end points still lie 11 s apart. The span check fails to
    // pass all the same, since it also needs strictly increasing times.
    duplicate.samples[5].time_us = duplicate.samples[4].time_us;
    EXPECT_EQ(check_of(duplicate.run(), "capture_span").at("status"), "INCONCLUSIVE");

    Scenario one;
    // One sample has a span of 0 but no interval, so the smallest and largest interval are null
    // rather than 0.
    one.samples.resize(1);
    const json single = one.run();
    EXPECT_EQ(check_of(single, "timestamps").at("detail"),
              "At least two strictly increasing host timestamps required; 1 samples, 0 duplicate intervals, 0 "
              "backward intervals. Positive interval range None..None us; no 1 ms timing assertion.");
    EXPECT_EQ(single.at("analysis").at("span_us"), 0);
    EXPECT_TRUE(single.at("analysis").at("interval_min_us").is_null());
    EXPECT_TRUE(single.at("analysis").at("interval_max_us").is_null());
}

TEST(IoDemoAnalysis, MappingChecks) {
    struct Case {
        std::string_view name;
        std::function<void(Scenario&)> change;
        // An empty detail means that the text is not compared for that case; the status always is.
        std::string_view id, status, detail;
    };
    const Case cases[] = {
        {"two pins named gpio_in_1", [](Scenario& s) { s.device.pins[3].custom_name = "gpio_in_1"; },
         "mapping.gpio_in_1", "INCONCLUSIVE",
         "Required exact alias gpio_in_1 is missing or ambiguous: 2 matching names; no fuzzy name, port, or pad "
         "fallback."},
        {"alias hides the BSDL name", [](Scenario& s) { s.device.pins[2].custom_name = "switch"; }, "mapping.gpio_in_1",
         "INCONCLUSIVE",
         "Required exact alias gpio_in_1 is missing or ambiguous: 0 matching names; no fuzzy name, port, or pad "
         "fallback."},
        {"pad claimed twice", [](Scenario& s) { s.device.pins[3].number = "AG26"; }, "mapping.gpio_in_1", "INCONCLUSIVE",
         "gpio_in_1 requires unique exact pad AG26, found \"AG26\"; 2 pins claim the expected pad."},
        {"bidir seen from its output side",
         [](Scenario& s) {
             // The same pad may also be described by its output cell, 1226, with function output3.
             // The control cell 1225 stays as it was, and the mapping still passes.
             model::Pin& p = s.device.pins[6];
             p.direction = model::PinDirection::Output;
             p.bsr_cell = 1226;
             p.bsr_function = "output3";
         },
         "mapping.gpio_io_1", "PASS",
         "Exact alias gpio_io_1 / pad AF16 / full pin index 6 / Output cell Some(1226) function Some(\"output3\"), Z "
         "control Some(BsrHighImpedanceControl { control_cell: 1225, disable_value: true, disabled_result: Z }) match "
         "the post-configuration mapping."},
        {"bidir whose driver is enabled by 1", [](Scenario& s) { s.device.pins[6].bsr_high_impedance->disable_value = false; },
         "mapping.gpio_io_1", "INCONCLUSIVE",
         "gpio_io_1 at AF16 has absent or incompatible post-configuration data/function/direction/control metadata: "
         "direction Bidir, cell Some(1224), function Some(\"input\"), Z control Some(BsrHighImpedanceControl { "
         "control_cell: 1225, disable_value: false, disabled_result: Z }). Mapping is not proved."},
        {"input with a Z control", [](Scenario& s) { s.device.pins[0].bsr_high_impedance = model::BsrHighImpedanceControl{}; },
         "mapping.reset_n", "INCONCLUSIVE", ""},
        {"cell past the register", [](Scenario& s) { s.device.pins[0].bsr_cell = 1485; }, "mapping.reset_n",
         "INCONCLUSIVE", ""},
        {"empty pin list", [](Scenario& s) { s.device.pins.clear(); }, "mapping.sg_m_clock", "INCONCLUSIVE",
         "Required exact alias sg_m_clock is missing or ambiguous: 0 matching names; no fuzzy name, port, or pad "
         "fallback."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario s;
        c.change(s);
        // The change becomes part of the acquired model, so the run gets past the model comparison
        // and reaches the mapping checks.
        s.bind_model();
        const json doc = s.run();
        const json& check = check_of(doc, c.id);
        EXPECT_EQ(check.at("status"), c.status);
        if (!c.detail.empty()) {
            EXPECT_EQ(check.at("detail"), c.detail);
        }
        // One unproved mapping is enough to hold back the overall status and the reset_n gate,
        // even when the pin concerned is not reset_n.
        if (c.status != "PASS") {
            EXPECT_EQ(doc.at("analysis").at("status"), "INCONCLUSIVE");
            EXPECT_EQ(check_of(doc, "gate.reset_n").at("status"), "INCONCLUSIVE");
        }
    }
}

TEST(IoDemoAnalysis, DeviceModelMustBeTheDemoDevice) {
    // Each entry breaks one property: another part number, no register length, a looser idcode
    // mask, a second pattern even though it equals the first, and another instruction name.
    const std::function<void(model::JtagDevice&)> changes[] = {
        [](model::JtagDevice& d) { d.part_number = "5CSEMA5F31C7"; },
        [](model::JtagDevice& d) { d.bsr_length.reset(); },
        [](model::JtagDevice& d) { d.idcode_mask = "0x0FFFFFFF"; },
        [](model::JtagDevice& d) { d.idcode_patterns.push_back(d.idcode_patterns[0]); },
        [](model::JtagDevice& d) { d.sample_instruction->name = "SAMPLE/PRELOAD"; },
    };
    for (const auto& change : changes) {
        Scenario s;
        change(s.device);
        s.bind_model();
        EXPECT_EQ(check_of(s.run(), "device_model").at("status"), "INCONCLUSIVE");
    }
    Scenario legacy;
    // An older spelling of the part is accepted, and the idcode is compared by value: 2d120dd
    // without prefix or leading zero equals 0x02D120DD.
    legacy.device.part_number = "CYCLONE_V_5CSEMA5F31";
    legacy.device.idcode = "2d120dd";
    legacy.bind_model();
    EXPECT_EQ(check_of(legacy.run(), "device_model").at("status"), "PASS");
}

TEST(IoDemoAnalysis, ConstantsGatesAndClocks) {
    Scenario z_once;
    // One z among 12 samples leaves 11 matches and no contradiction, so the constant is unproved
    // rather than wrong.
    z_once.samples[3].levels[2] = model::kLevelZ;
    json doc = z_once.run();
    EXPECT_EQ(check_of(doc, "constant.gpio_in_1").at("status"), "INCONCLUSIVE");
    EXPECT_EQ(check_of(doc, "constant.gpio_in_1").at("detail"),
              "Expected sampled constant 1; matching=11, binary contradictions=0, X=0, Z=1, missing=0. Binary "
              "contradictions fail; X/Z/missing cannot establish the constant.");
    EXPECT_EQ(doc.at("analysis").at("status"), "INCONCLUSIVE");

    Scenario flipped;
    // Entry 5 should be 0. A single binary contradiction is a FAIL, and it carries through to the
    // overall status.
    flipped.samples[3].levels[5] = 1;
    doc = flipped.run();
    EXPECT_EQ(check_of(doc, "constant.gpio_out_0").at("status"), "FAIL");
    EXPECT_EQ(doc.at("analysis").at("status"), "FAIL");
    EXPECT_EQ(doc.at("analysis").at("hardware_acceptance"), "NOT_PROVEN");

    Scenario steady_clock;
    // A clock stuck at 1 gives no transition. That is inconclusive, since sampling once a second
    // may miss the activity.
    for (auto& row : steady_clock.samples) row.levels[9] = 1;
    EXPECT_EQ(check_of(steady_clock.run(), "activity.spi_m_sclk").at("detail"),
              "0 adjacent sampled binary transitions; X=0, Z=0, missing=0. No observed transition is inconclusive, not "
              "a protocol failure. No protocol correctness or continuous-clock claim.");

    Scenario short_row;
    // Without sample 4 the pairs 3-4 and 4-5 are lost, so 9 of the 11 transitions remain. They do
    // not make up for the gap.
    short_row.samples[4].levels.resize(9);  // sg_m_clock and spi_m_sclk missing once
    EXPECT_EQ(check_of(short_row.run(), "activity.sg_m_clock").at("detail"),
              "9 adjacent sampled binary transitions; X=0, Z=0, missing=1. Binary transitions mixed with X/Z/missing "
              "samples are inconclusive. No protocol correctness or continuous-clock claim.");

    Scenario released;
    // Entry 1 is io_release, expected at 0, so all 12 samples contradict it. As a gate it is
    // inconclusive, not a FAIL, and the GPIO constants behind it are not evaluated.
    for (auto& row : released.samples) row.levels[1] = 1;
    doc = released.run();
    EXPECT_EQ(check_of(doc, "gate.io_release").at("status"), "INCONCLUSIVE");
    EXPECT_EQ(check_of(doc, "gate.io_release").at("detail").get<std::string>().rfind(
                  "Operating-mode prerequisite, not a GPIO design failure: Expected sampled constant 0; matching=0, "
                  "binary contradictions=12",
                  0),
              0u);
    EXPECT_EQ(check_of(doc, "constant.gpio_in_0").at("detail").get<std::string>().rfind("Not evaluated:", 0), 0u);
    EXPECT_EQ(check_of(doc, "activity.i2c_m_scl").at("status"), "PASS") << "activity needs only reset_n";
}

TEST(IoDemoAnalysis, HexIdcodeAndSampleOpcodeRules) {
    // At most eight hex digits may follow an optional 0x or 0X, so 0x002D120DD with nine is
    // refused although its value would fit. Signs, spaces, underscores and a prefix without digits
    // are refused too.
    const std::pair<std::string_view, std::optional<std::uint32_t>> idcodes[] = {
        {"0x02d120dd", 0x02D120DD}, {"0X02D120DD", 0x02D120DD}, {"2D120DD", 0x02D120DD}, {"0", 0},
        {"0x002D120DD", std::nullopt}, {"+2D120DD", std::nullopt}, {"0x", std::nullopt}, {"", std::nullopt},
        {"02D1 20DD", std::nullopt}, {"0x02_D120DD", std::nullopt}, {"x1", std::nullopt},
    };
    for (const auto& [text, value] : idcodes) EXPECT_EQ(parse_hex_idcode(text), value) << text;

    // Name, bit string and number must each match exactly. The name is case-sensitive, and
    // 00000101 is refused although it also equals 5, because the two leading zeros are part of the
    // ten-bit opcode.
    EXPECT_TRUE(is_expected_sample_opcode({"SAMPLE", "0000000101", 5}));
    EXPECT_FALSE(is_expected_sample_opcode({"sample", "0000000101", 5}));
    EXPECT_FALSE(is_expected_sample_opcode({"SAMPLE/PRELOAD", "0000000101", 5}));
    EXPECT_FALSE(is_expected_sample_opcode({"SAMPLE", "00000101", 5}));
    EXPECT_FALSE(is_expected_sample_opcode({"SAMPLE", "0000000101", 6}));
}

}  // namespace
}  // namespace qv::analysis::io_demo
