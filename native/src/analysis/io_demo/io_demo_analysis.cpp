/*
 * Judges the latest completed capture segment against a fixed table of signals and returns the
 * verdict as JSON. Early guards return an unavailable or ineligible object; otherwise the
 * segment's samples are copied out and a list of checks grows in a set order: source, device
 * model, timestamps, span, pin mappings, two gate signals, constants and clock activity. Later
 * groups are compared only if the earlier ones they rest on passed, and are listed as not
 * evaluated otherwise. The overall status is drawn from the whole list, and hardware acceptance
 * stays NOT_PROVEN whatever the result.
 */
#include "analysis/io_demo/io_demo_analysis.h"

#include "base/ascii_text.h"

#include "analysis/evidence/record_range.h"
#include "analysis/sample_steps.h"
#include "model/acquisition_model.h"

#include <algorithm>

namespace qv::analysis::io_demo {

namespace {

using nlohmann::json;
using model::debug_text;

constexpr std::string_view kNotProven = "NOT_PROVEN";
constexpr std::string_view kPass = "PASS", kInconclusive = "INCONCLUSIVE", kFail = "FAIL";
constexpr std::uint32_t kBsrLength = 1485;
constexpr std::uint32_t kIdcode = 0x02D120DD, kIdcodeMask = 0xFFFFFFFF;

// Copied into each completed analysis whatever its status, so a matching result cannot be read
// without its limits.
constexpr std::array<std::string_view, 6> kLimitations{
    "Pure analysis cannot establish actual USB-Blaster provenance, chain identity, Flash programming, "
    "source-to-bitstream identity, or cold-boot success; hardware acceptance is always NOT_PROVEN.",
    "usb-blaster-quartus-microseconds is host-timed boundary-scan capture, not FPGA hardware ticks; neither a 1 ms "
    "acquisition period nor complete transient coverage is proved.",
    "Bus checks establish sampled binary clock activity only, not I2C acknowledgments, SPI data/mode, SGPIO "
    "framing, throughput, or protocol correctness.",
    "gpio_out_z and gpio_out_empty are not pass criteria: boundary-scan Z or an undriven RTL net does not prove "
    "electrical high impedance, current, or safe external wiring.",
    "The caller must supply only one completed capture segment and separately link the report to capture, model, "
    "source, and artifact evidence; timestamps alone cannot prove a single hardware run.",
    "Semantic model and SAMPLE-opcode checks are not an attestation of the original BSDL file path or bytes; the "
    "caller must separately preserve the imported artifact hash.",
};

// One line of the report. The status views the string constants above, so it needs no storage of
// its own.
struct Check {
    std::string id;
    std::string_view status;
    std::string detail;
};

// Gathers the results while the checks run. The list is both output and state: later steps ask it
// through passed() whether an earlier check held.
struct Analysis {
    std::uint64_t sample_count = 0;
    std::optional<std::uint64_t> span_us;
    SampleSteps steps;
    std::vector<Check> checks;

    // Also false for an id that has not been appended yet, so a check must run before anything
    // that asks for it. The first entry with the id decides.
    bool passed(std::string_view id) const {
        for (const Check& c : checks)
            if (c.id == id) return c.status == kPass;
        return false;
    }
};

std::string_view outcome_name(model::AcquisitionOutcome outcome) {
    switch (outcome) {
        case model::AcquisitionOutcome::NotStarted: return "NotStarted";
        case model::AcquisitionOutcome::Running: return "Running";
        case model::AcquisitionOutcome::Completed: return "Completed";
        case model::AcquisitionOutcome::Interrupted: return "Interrupted";
    }
    // Reached just for a value outside the enum; it then reads as not started, which cannot pass
    // for a completed capture.
    return "NotStarted";
}

// For requests that cannot be tied to a capture at all, so there is no eligibility data to attach.
json unavailable(std::string_view reason) {
    return {{"available", false}, {"hardware_acceptance", kNotProven}, {"reason", reason}};
}

// Here a capture record exists, so it is attached next to the reason and the reader can see which
// of its fields stood in the way.
json ineligible(const model::CaptureSegmentMeta& meta, std::string reason) {
    return {{"available", false},
            {"capture_eligibility", json(meta.serialize())},
            {"hardware_acceptance", kNotProven},
            {"reason", std::move(reason)},
            {"status", kInconclusive}};
}

// The first reason the latest segment cannot be analysed, or none.
std::optional<std::string> eligibility_failure(const IoDemoInputs& in, const model::CaptureSegment& segment) {
    // Dereferenced without a test, like the device below; the caller has to rule out null for both
    // first.
    const model::CaptureSegmentMeta& meta = *in.acquisition;
    // An acquisition that was interrupted or is still running is turned away before its model or
    // times are compared.
    if (meta.outcome != model::AcquisitionOutcome::Completed)
        return "No successful uninterrupted local capture stop: outcome " + std::string(outcome_name(meta.outcome)) +
               "; " + meta.failure.value_or("no completed acquisition");
    // Takes the place of a null model pointer, so that check_acquisition_model receives an empty
    // optional and itself decides what a missing model means.
    static const std::optional<model::JtagDevice> kNoModel;
    const auto model_check = model::check_acquisition_model(
        meta.model_sha256, in.acquisition_model ? *in.acquisition_model : kNoModel, *in.device);
    if (!model_check) return model_check.error();
    // Ties the acquisition record to this very segment by source, start, wall-clock start and end.
    // The optional times must be present on both sides: two missing values do not count as equal,
    // since that would accept a segment nobody can identify.
    const bool same = meta.source == in.source_label && meta.segment_start_us == segment.start_us &&
                      meta.segment_started_unix_ms && segment.started_unix_ms &&
                      *meta.segment_started_unix_ms == *segment.started_unix_ms && meta.completed_end_us &&
                      *meta.completed_end_us == segment.end_us;
    if (!same) return std::string("Latest segment or source is not the locally completed acquisition.");
    return std::nullopt;
}

// Stores the step statistics in the analysis, where the final report reads them again. A single
// repeated or backward step is enough to lose the pass, and so is a capture of fewer than two
// samples, which has no step to judge.
void check_timestamps(Analysis& a, std::span<const model::HistorySample> s) {
    a.steps = sample_steps(s);
    const bool pass = s.size() >= 2 && a.steps.repeats == 0 && a.steps.backwards == 0;
    a.checks.push_back({"timestamps", pass ? kPass : kInconclusive,
                        "At least two strictly increasing host timestamps required; " + std::to_string(s.size()) +
                            " samples, " + std::to_string(a.steps.repeats) + " duplicate intervals, " +
                            std::to_string(a.steps.backwards) + " backward intervals. Positive interval range " +
                            debug_text(a.steps.min_us) + ".." + debug_text(a.steps.max_us) +
                            " us; no 1 ms timing assertion."});
}

// Every field must agree; there is no partial match. ID codes are compared as numbers, so
// "0x02D120DD" and "02D120DD" are equal, and text that does not parse gives an empty optional,
// which equals no number. The pattern count is tested before the first pattern is read, which
// keeps an empty list from being indexed.
bool device_model_matches(const model::JtagDevice& d) {
    auto hex_is = [](const std::optional<std::string>& text, std::uint32_t want) {
        return text && parse_hex_idcode(*text) == want;
    };
    return (d.part_number == "5CSEMA5F31C6" || d.part_number == "CYCLONE_V_5CSEMA5F31") && d.ir_length == 10 &&
           d.bsr_length == kBsrLength && hex_is(d.idcode, kIdcode) && hex_is(d.idcode_mask, kIdcodeMask) &&
           d.idcode_patterns.size() == 1 && parse_hex_idcode(d.idcode_patterns[0].value) == kIdcode &&
           parse_hex_idcode(d.idcode_patterns[0].mask) == kIdcodeMask && d.sample_instruction &&
           is_expected_sample_opcode(*d.sample_instruction);
}

// A mismatch is INCONCLUSIVE and not FAIL: it says the samples cannot be interpreted, not that the
// design misbehaved. The detail lists the supplied values, as the status alone does not show which
// field differed.
void check_device_model(Analysis& a, const model::JtagDevice& d) {
    a.checks.push_back(
        {"device_model", device_model_matches(d) ? kPass : kInconclusive,
         "Required exact part 5CSEMA5F31C6 or CYCLONE_V_5CSEMA5F31, IR 10, BSR 1485, SAMPLE 0000000101/value 5, one "
         "IDCODE pattern 02D120DD/FFFFFFFF and matching legacy fields; supplied part " +
             debug_text(d.part_number) + ", IR " + std::to_string(d.ir_length) + ", BSR " + debug_text(d.bsr_length) +
             ", IDCODE " + debug_text(d.idcode) + "/" + debug_text(d.idcode_mask) + ", patterns " +
             debug_text(d.idcode_patterns) + ", SAMPLE " + debug_text(d.sample_instruction) + "."});
}

// The pin needs a high-impedance control on the table's cell, within the register, and with a
// disable value that is not zero. A pin without such a control fails at the first operand, before
// anything is dereferenced.
bool control_matches(const model::Pin& pin, const IoDemoSignal& row) {
    const auto& z = pin.bsr_high_impedance;
    return z && z->control_cell == row.control_cell && z->control_cell < kBsrLength && z->disable_value;
}

// Compares the pin's boundary-scan data with one table row. Cell number and cell function must
// agree together, so the right cell with the wrong function is refused.
bool cells_match(const model::Pin& pin, const IoDemoSignal& row) {
    using model::PinDirection;
    // Cells count from 0, so 1484 is the last one accepted.
    if (!pin.bsr_cell || *pin.bsr_cell >= kBsrLength) return false;
    const std::uint32_t cell = *pin.bsr_cell;
    const bool input_side = cell == row.input_cell && pin.bsr_function == std::optional<std::string>("input");
    const bool output_side = cell == row.output_cell && pin.bsr_function == std::optional<std::string>("output3");
    switch (row.kind) {
        case IoDemoSignalKind::Input:
            // A plain input must have no output control; one that does is not the pin the table
            // describes.
            return pin.direction == PinDirection::Input && input_side && !pin.bsr_high_impedance;
        case IoDemoSignalKind::Output:
            return pin.direction == PinDirection::Output && output_side && control_matches(pin, row);
        case IoDemoSignalKind::Bidir:
            // A bidirectional signal may be observed through either of its cells, but the cell
            // must suit the pin's direction: the output cell needs a pin marked Output, the input
            // cell one marked Input or Bidir. The control cell has to match in both cases.
            return control_matches(pin, row) &&
                   (((pin.direction == PinDirection::Input || pin.direction == PinDirection::Bidir) && input_side) ||
                    (pin.direction == PinDirection::Output && output_side));
    }
    return false;
}

// The mapped pin index, or none; one mapping check is appended either way.
std::optional<std::size_t> check_mapping(Analysis& a, const model::JtagDevice& d, const IoDemoSignal& row) {
    const std::string id = "mapping." + std::string(row.name);
    const std::string name(row.name), pad(row.pad);
    // `found` keeps the first match and has a meaning only when exactly one pin matched, which is
    // tested before it is used.
    std::size_t alias_matches = 0, found = 0;
    for (std::size_t i = 0; i < d.pins.size(); ++i) {
        if (d.pins[i].display_name() == row.name) {
            if (alias_matches == 0) found = i;
            ++alias_matches;
        }
    }
    // Two pins with the same name are refused just like none: taking the first could read the
    // wrong signal and still look like a result.
    if (alias_matches != 1) {
        a.checks.push_back({id, kInconclusive,
                            "Required exact alias " + name + " is missing or ambiguous: " +
                                std::to_string(alias_matches) + " matching names; no fuzzy name, port, or pad fallback."});
        return std::nullopt;
    }
    const model::Pin& pin = d.pins[found];
    // Counts over all pins, so a second pin claiming the same pad spoils the mapping even when the
    // named pin itself is right.
    const auto pad_claims =
        std::count_if(d.pins.begin(), d.pins.end(), [&](const model::Pin& p) { return p.number == row.pad; });
    if (pin.number != row.pad || pad_claims != 1) {
        a.checks.push_back({id, kInconclusive,
                            name + " requires unique exact pad " + pad + ", found " + debug_text(pin.number) + "; " +
                                std::to_string(pad_claims) + " pins claim the expected pad."});
        return std::nullopt;
    }
    const std::string metadata = debug_text(pin.direction) + ", cell " + debug_text(pin.bsr_cell) + ", function " +
                                 debug_text(pin.bsr_function) + ", Z control " + debug_text(pin.bsr_high_impedance);
    if (!cells_match(pin, row)) {
        a.checks.push_back({id, kInconclusive,
                            name + " at " + pad +
                                " has absent or incompatible post-configuration data/function/direction/control "
                                "metadata: direction " +
                                metadata + ". Mapping is not proved."});
        return std::nullopt;
    }
    a.checks.push_back({id, kPass,
                        "Exact alias " + name + " / pad " + pad + " / full pin index " + std::to_string(found) + " / " +
                            debug_text(pin.direction) + " cell " + debug_text(pin.bsr_cell) +
                            " function " + debug_text(pin.bsr_function) + ", Z control " +
                            debug_text(pin.bsr_high_impedance) + " match the post-configuration mapping."});
    // An index into the device's full pin list, which is also how the levels of a sample are
    // addressed.
    return found;
}

// Sorts each sample into exactly one bucket, so the five counts add up to the number of samples.
struct LevelCounts {
    std::uint64_t matching = 0, contradictions = 0, x = 0, z = 0, missing = 0;
    // Samples that neither confirm nor contradict the expected level.
    std::uint64_t unsettled() const { return x + z + missing; }
};

// With 1 expected, the levels 1, 1, 0, Z give matching 2, contradictions 1 and z 1, hence one
// unsettled sample.
LevelCounts count_levels(std::span<const model::HistorySample> s, std::size_t pin, std::uint8_t expected) {
    LevelCounts c;
    for (const model::HistorySample& sample : s) {
        // A row may hold fewer levels than the device has pins; it is counted as missing and never
        // read past its end.
        if (pin >= sample.levels.size()) {
            ++c.missing;
            continue;
        }
        const std::uint8_t v = sample.levels[pin];
        // Whatever is not low, high or Z ends up as X, so an unknown value cannot count as a
        // match.
        if (v == model::kLevelLow || v == model::kLevelHigh)
            ++(v == expected ? c.matching : c.contradictions);
        else if (v == model::kLevelZ)
            ++c.z;
        else
            ++c.x;
    }
    return c;
}

std::string constant_detail(std::uint8_t expected, const LevelCounts& c) {
    return "Expected sampled constant " + std::to_string(expected) + "; matching=" + std::to_string(c.matching) +
           ", binary contradictions=" + std::to_string(c.contradictions) + ", X=" + std::to_string(c.x) +
           ", Z=" + std::to_string(c.z) + ", missing=" + std::to_string(c.missing) +
           ". Binary contradictions fail; X/Z/missing cannot establish the constant.";
}

// Appends the gate check of one operating-mode signal; true when it passed.
bool io_trend_verdict(Analysis& a, std::string_view name, std::optional<std::size_t> mapped, std::uint8_t expected,
                      std::span<const model::HistorySample> samples, bool prerequisites) {
    const std::string id = "gate." + std::string(name);
    // The mapping is tested as well because it is dereferenced below.
    if (!prerequisites || !mapped) {
        a.checks.push_back({id, kInconclusive,
                            "Not evaluated: exact capture source, model, all required mappings, and a >=10 s strictly "
                            "increasing single-segment capture must be established first."});
        return false;
    }
    const LevelCounts c = count_levels(samples, *mapped, expected);
    // One deviating sample is enough to lose the pass. A contradiction yields INCONCLUSIVE and not
    // FAIL, because it shows the board in another operating mode, in which the later comparisons
    // would mean nothing.
    const bool pass = c.contradictions == 0 && c.unsettled() == 0;
    a.checks.push_back({id, pass ? kPass : kInconclusive,
                        "Operating-mode prerequisite, not a GPIO design failure: " + constant_detail(expected, c)});
    return pass;
}

}  // namespace

// Accepts one to eight hex digits with an optional 0x prefix. "0x1F" becomes 1, then 1 * 16 + 15 =
// 31; "0x" alone is left empty and gives none, as does any character that is not a hex digit.
std::optional<std::uint32_t> parse_hex_idcode(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    // Eight digits fill 32 bits exactly; a ninth would push the top digit out and make two
    // different texts equal.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int digit = base::hex_digit_value(c);
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// The bit string and the number state the same opcode, as binary 101 is 5; both must agree, so a
// model that contradicts itself is refused.
bool is_expected_sample_opcode(const model::JtagInstruction& instruction) {
    return instruction.name == "SAMPLE" && instruction.opcode == "0000000101" && instruction.value == 5;
}

// The guards come in a needed order: the running scan first, then the segment list before back()
// is called, then the pointers before they are dereferenced. Their messages are the sole content
// of the report when they apply.
json analyze_io_demo_capture(const IoDemoInputs& in) {
    if (in.scan_running) return unavailable("Stop capture before analyzing a completed scan.");
    if (in.segments.empty())
        return unavailable("No completed capture segment; prior/imported samples cannot establish a new JTAG scan.");
    if (in.device == nullptr || in.acquisition == nullptr)
        return unavailable("No device model is selected; the capture cannot be analyzed.");
    // Takes the last list entry as the latest segment; eligibility_failure then confirms that it
    // belongs to the acquisition record.
    const model::CaptureSegment& segment = in.segments.back();
    const model::JtagDevice& device = *in.device;
    if (auto reason = eligibility_failure(in, segment)) return ineligible(*in.acquisition, std::move(*reason));

    std::vector<model::HistorySample> samples;
    std::size_t position = 0;
    // Copies every row within the segment's times, both ends included. The filter knows times and
    // not captures, so the result is one capture only if no other rows fall into that window.
    while (auto row = evidence::next_record_in_range(in.samples, position, segment.start_us, segment.end_us))
        samples.push_back(std::move(*row));

    Analysis a;
    a.sample_count = samples.size();
    // Without this test a last time before the first would wrap to a huge unsigned span and pass
    // the minimum. The span stays empty then, and also when there are no samples; a single sample
    // gives 0.
    if (!samples.empty() && samples.back().time_us >= samples.front().time_us)
        a.span_us = samples.back().time_us - samples.front().time_us;

    const bool source_ok = in.source_label == kIoDemoSource;
    a.checks.push_back({"capture_source", source_ok ? kPass : kInconclusive,
                        "Required exact source " + std::string(kIoDemoSource) + "; supplied " +
                            debug_text(in.source_label) + ". Source labels are not independent provenance proof."});
    check_device_model(a, device);
    check_timestamps(a, samples);
    // Asks for the timestamp result first: the distance between the end points means little if
    // time repeats or runs backwards in between. This is why check_timestamps has to run earlier.
    const bool span_ok = a.passed("timestamps") && a.span_us && *a.span_us >= kIoDemoMinSpanUs;
    a.checks.push_back({"capture_span", span_ok ? kPass : kInconclusive,
                        "A single completed segment must span at least " + std::to_string(kIoDemoMinSpanUs) +
                            " us; supplied endpoint span " + debug_text(a.span_us) + " us."});

    // Each table row is checked even after another has failed, so one report names every wrong
    // mapping.
    std::array<std::optional<std::size_t>, kIoDemoSignals.size()> mapped{};
    for (std::size_t r = 0; r < kIoDemoSignals.size(); ++r) mapped[r] = check_mapping(a, device, kIoDemoSignals[r]);
    // From here on a true value guarantees that each entry of `mapped` is set and that there are
    // at least two samples, so the code below may dereference the entries and need not fear an
    // empty capture.
    const bool prerequisites = a.passed("capture_source") && a.passed("device_model") && a.passed("timestamps") &&
                               span_ok && std::all_of(mapped.begin(), mapped.end(), [](auto& m) { return m.has_value(); });

    // The order of the signal table matters: row 0 must be high and row 1 low throughout, rows 2
    // to 7 are the constants and the rest are clocks. Moving a row changes which rule is applied
    // to it.
    const bool reset_ok = io_trend_verdict(a, kIoDemoSignals[0].name, mapped[0], 1, samples, prerequisites);
    const bool release_ok = io_trend_verdict(a, kIoDemoSignals[1].name, mapped[1], 0, samples, prerequisites);

    // Expected levels of table rows 2 to 7, read with r - 2: row 2 must be 1, row 7 must be 0.
    constexpr std::array<std::uint8_t, 6> kExpected{1, 0, 1, 0, 1, 0};
    for (std::size_t r = 2; r < 8; ++r) {
        const std::string id = "constant." + std::string(kIoDemoSignals[r].name);
        // Both gates are needed here, since the constants are defined for this operating mode
        // alone.
        if (!prerequisites || !reset_ok || !release_ok) {
            a.checks.push_back({id, kInconclusive,
                                "Not evaluated: prerequisites plus reset_n=1 and io_release=0 in every sample are "
                                "required before conditional IO constant comparisons."});
            continue;
        }
        const std::uint8_t expected = kExpected[r - 2];
        const LevelCounts c = count_levels(samples, *mapped[r], expected);
        // The one group that can end in FAIL. A contradiction outweighs unsettled samples: 90
        // matching, 1 contradicting and 9 Z give FAIL, while 91 matching and 9 Z give
        // INCONCLUSIVE.
        const std::string_view status = c.contradictions > 0 ? kFail : c.unsettled() > 0 ? kInconclusive : kPass;
        a.checks.push_back({id, status, constant_detail(expected, c)});
    }

    for (std::size_t r = 8; r < kIoDemoSignals.size(); ++r) {
        const std::string id = "activity." + std::string(kIoDemoSignals[r].name);
        // The second gate is not asked for here: its failing blocks the constants but not the
        // clock activity.
        if (!prerequisites || !reset_ok) {
            a.checks.push_back({id, kInconclusive,
                                "Not evaluated: capture/model/mapping prerequisites and reset_n=1 are required before "
                                "sampled clock activity analysis."});
            continue;
        }
        const std::size_t pin = *mapped[r];
        std::uint64_t transitions = 0;
        // Compares direct neighbours, hence the start at 1. The levels 0, 1, Z, 0, 1 give two
        // transitions, as a change across the Z is not counted, and the Z then makes the whole
        // check inconclusive.
        for (std::size_t k = 1; k < samples.size(); ++k) {
            const auto& before = samples[k - 1].levels;
            const auto& after = samples[k].levels;
            // A row too short for this pin cannot take part in a transition; count_levels reports
            // it as missing further down.
            if (pin >= before.size() || pin >= after.size()) continue;
            if ((before[pin] == 0 && after[pin] == 1) || (before[pin] == 1 && after[pin] == 0)) ++transitions;
        }
        // The expected level has no influence here, as just the X, Z and missing counts are used.
        const LevelCounts c = count_levels(samples, pin, 0);
        const bool pass = transitions > 0 && c.unsettled() == 0;
        // Unsettled samples are named first, because they decide the status even when transitions
        // were seen.
        const std::string_view sentence = c.unsettled() > 0 ? "Binary transitions mixed with X/Z/missing samples are inconclusive."
                                          : transitions > 0 ? "Observed binary clock activity only."
                                                            : "No observed transition is inconclusive, not a protocol failure.";
        a.checks.push_back({id, pass ? kPass : kInconclusive,
                            std::to_string(transitions) + " adjacent sampled binary transitions; X=" + std::to_string(c.x) +
                                ", Z=" + std::to_string(c.z) + ", missing=" + std::to_string(c.missing) + ". " +
                                std::string(sentence) + " No protocol correctness or continuous-clock claim."});
    }

    // A single FAIL decides the result. A match needs every check to pass, and since skipped
    // checks are listed as INCONCLUSIVE, a comparison that was not made also rules it out.
    const bool any_fail = std::any_of(a.checks.begin(), a.checks.end(), [](const Check& c) { return c.status == kFail; });
    const bool all_pass = std::all_of(a.checks.begin(), a.checks.end(), [](const Check& c) { return c.status == kPass; });
    const std::string_view status = any_fail ? kFail : all_pass ? "IO_TRENDS_MATCH" : kInconclusive;

    json checks = json::array();
    for (const Check& c : a.checks) checks.push_back({{"detail", c.detail}, {"id", c.id}, {"status", c.status}});
    json limitations = json::array();
    for (std::string_view text : kLimitations) limitations.push_back(text);
    // Gives both branches the same JSON type, so a missing value appears as null and the key stays
    // in the report.
    auto opt = [](const std::optional<std::uint64_t>& v) { return v ? json(*v) : json(nullptr); };
    json analysis = {{"backward_timestamp_count", a.steps.backwards},
                     {"checks", std::move(checks)},
                     {"duplicate_timestamp_count", a.steps.repeats},
                     {"hardware_acceptance", kNotProven},
                     {"interval_max_us", opt(a.steps.max_us)},
                     {"interval_min_us", opt(a.steps.min_us)},
                     {"limitations", std::move(limitations)},
                     {"sample_count", a.sample_count},
                     {"schema", "quellmar.qm_io_demo_analysis.v1"},
                     {"source", in.source_label},
                     {"span_us", opt(a.span_us)},
                     {"status", status}};
    json segment_json = {{"end_us", segment.end_us}, {"start_us", segment.start_us}};
    if (segment.started_unix_ms) segment_json["started_unix_ms"] = *segment.started_unix_ms;
    // The adapter and chain are those handed in for the report, not ones recorded with the
    // capture, which the key names spell out; either is null when absent. The acquisition record
    // is attached as well, as it is for an ineligible capture.
    return {{"adapter_at_report_not_acquisition_attestation", in.adapter ? in.adapter->serialize() : json(nullptr)},
            {"analysis", std::move(analysis)},
            {"available", true},
            {"capture_eligibility", json(in.acquisition->serialize())},
            {"chain_at_report_not_acquisition_attestation", in.chain ? in.chain->serialize() : json(nullptr)},
            {"dropped_samples", in.dropped_samples},
            {"generated_at_unix_ms", in.generated_at_unix_ms},
            {"programming_and_cold_boot",
             "External evidence required; analysis does not attest RTL programming or Flash startup."},
            {"scope", "latest_completed_capture_segment_retained_samples_only"},
            {"segment", std::move(segment_json)}};
}

}  // namespace qv::analysis::io_demo
