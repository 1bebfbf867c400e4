/*
 * Runs the proof-check evaluation on small synthetic captures and fixes its verdicts, its figures
 * and the JSON and log text made from them. Many cases start from the counter rows, which pass the
 * whole gate under a hardware label, and change one thing, so the list of failed checks shows what
 * that change costs. Others build rows by hand to reach duplicate times, undriven levels or lanes
 * without data. Single checks are looked up by id, so these assertions do not depend on their
 * order in the gate.
 */
#include "analysis/validation/proof_checks.h"
#include "analysis/validation/validation_json.h"
#include "analysis/validation/validation_log.h"
#include "validation_fixture.h"

#include <gtest/gtest.h>

namespace qv::analysis::validation {
namespace {

using namespace qv::analysis::testing_fixture;

// Returns a reference into v, so v must outlive its use. An unknown id throws, which fails the
// calling test at once instead of comparing against a default check.
const ProofCheck& check(const WaveformValidation& v, std::string_view id) {
    for (const ProofCheck& c : v.proof_gate.checks)
        if (c.id == id) return c;
    throw std::runtime_error("no such check");
}

TEST(ProofChecks, LedCounterFromHardwarePassesAllEightChecks) {
    // A thousand rows 1 ms apart sit exactly on both the sample-count and the interval limit. They
    // have 999 intervals, so the duration is 999 ms, the average is 999 / 999 = 1 ms and the rate
    // is 1000 Hz.
    const auto v = evaluate_proof_checks(led_fixture(), led_counter_rows(1000), "hardware-capture");
    EXPECT_EQ(v.proof_gate.status, "pass");
    EXPECT_EQ(v.proof_gate.passed_count, 8u);
    EXPECT_TRUE(v.proof_gate.failed_checks.empty());
    EXPECT_TRUE(v.stable_le_1ms_hardware_claim);
    EXPECT_EQ(v.pattern.status, "pass");
    EXPECT_EQ(v.pattern.pattern_lane_count, 10u);
    // A lane on bit b holds each level for 2^b rows: 1 row for bit 0, and 64 for the bit 6
    // expected of the renamed device further down.
    EXPECT_EQ(v.pattern.lane_stats[6].half_period_samples, 1u) << "LEDR[6] watches bit 0 of the fixture table";
    EXPECT_EQ(v.signal_count, 10u);
    EXPECT_EQ(v.lane_stats[0].key, "p0::LEDR[0]");
    EXPECT_EQ(*v.duration_ms, 999.0);
    EXPECT_EQ(*v.average_interval_ms, 1.0);
    EXPECT_EQ(*v.average_sample_rate_hz, 1000.0);
    EXPECT_EQ(*v.jitter_span_ms, 0.0);
    EXPECT_EQ(check(v, "max_interval_le_1ms").detail, "1.000 ms");
    EXPECT_EQ(check(v, "minimum_sample_count").detail, "1000 samples");

    // The same rows on any other device watch bits 0..5 and then bit 6: the pattern no longer fits.
    model::JtagDevice other = led_fixture();
    other.id = "another-board";
    const auto o = evaluate_proof_checks(other, led_counter_rows(1000), "hardware-capture");
    EXPECT_EQ(o.pattern.status, "needs_review");
    EXPECT_EQ(o.pattern.lane_stats[6].half_period_samples, 64u);
    // The label, times and levels are unchanged, so the other seven checks must still pass.
    EXPECT_EQ(o.proof_gate.failed_checks, std::vector<std::string>{"deterministic_pattern"});
}

// The accepted alias is reported as hardware-capture, while a label that is not accepted is kept
// as given. Matching is case-sensitive, as the capitalised row shows.
TEST(ProofChecks, SourceLabelDecidesTheFirstThreeChecks) {
    struct Case {
        std::string_view label;
        std::string_view source;
        bool hardware;
        std::string_view mode_detail;
    };
    const Case cases[] = {
        {"hardware-capture", "hardware-capture", true, "hardware sampler timing"},
        {"fpga-sampler-hardware-ticks", "hardware-capture", true, "hardware sampler timing"},
        {"generated-test", "generated-test", false, "Boundary Scan or generated timing"},
        {"usb-blaster-quartus-microseconds", "usb-blaster-quartus-microseconds", false, "Boundary Scan or generated timing"},
        {"Hardware-Capture", "Hardware-Capture", false, "Boundary Scan or generated timing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto v = evaluate_proof_checks(led_fixture(), led_counter_rows(1000), c.label);
        EXPECT_EQ(v.source, c.source);
        EXPECT_EQ(v.hardware_timestamped, c.hardware);
        EXPECT_EQ(check(v, "hardware_capture_source").detail, c.source);
        EXPECT_EQ(check(v, "fpga_sampler_mode").detail, c.mode_detail);
        EXPECT_EQ(check(v, "hardware_timestamped").detail, c.hardware ? "true" : "false");
        // A label that is not accepted fails these three checks together. The rows still meet the
        // other five, so the list must hold exactly these three, and they alone are enough to
        // withhold the hardware claim.
        if (!c.hardware) {
            EXPECT_EQ(v.proof_gate.failed_checks,
                      (std::vector<std::string>{"hardware_capture_source", "fpga_sampler_mode", "hardware_timestamped"}));
            EXPECT_EQ(v.proof_gate.status, "fail");
            EXPECT_FALSE(v.stable_le_1ms_hardware_claim);
        }
    }
}

TEST(ProofChecks, SampleCountAndIntervalLimitsAreInclusive) {
    // One row below the limit. The 1000-row captures in the other tests show that the limit itself
    // passes.
    const auto short_capture = evaluate_proof_checks(led_fixture(), led_counter_rows(999), "hardware-capture");
    EXPECT_FALSE(check(short_capture, "minimum_sample_count").pass);
    EXPECT_EQ(check(short_capture, "minimum_sample_count").detail, "999 samples");

    auto rows = led_counter_rows(1000);
    // This leaves 998 intervals of 1000 us and one of 1001 us. The average still rounds to 1.000
    // ms, so only a check on the longest interval notices the change. The times still rise, so
    // integrity holds.
    rows.back().time_us += 1;  // the last interval becomes 1001 us
    const auto slow = evaluate_proof_checks(led_fixture(), rows, "hardware-capture");
    EXPECT_FALSE(check(slow, "max_interval_le_1ms").pass);
    EXPECT_EQ(check(slow, "max_interval_le_1ms").detail, "1.001 ms");
    EXPECT_TRUE(check(slow, "timestamp_integrity").pass);

    // Intervals shorter than the limit are fine too: the check is an upper bound, not a match to a
    // 1 ms period.
    const auto fast = evaluate_proof_checks(led_fixture(), led_counter_rows(1000, 982), "hardware-capture");
    EXPECT_EQ(check(fast, "max_interval_le_1ms").detail, "0.982 ms");
    EXPECT_TRUE(fast.stable_le_1ms_hardware_claim);
}

TEST(ProofChecks, TimestampFaultsFailIntegrityAndInterval) {
    struct Case {
        std::string_view name;
        std::vector<std::uint64_t> times;
        std::uint64_t duplicates, backwards;
        bool intervals;
    };
    // The times 5, 5 have a zero gap, which counts as a duplicate and leaves no positive interval.
    // The times 0, 500, 400, 900 have gaps of +500, -100 and +500 us: one step back, with positive
    // gaps left to measure.
    const Case cases[] = {
        {"equal pair", {5, 5}, 1, 0, false},
        {"one step back", {0, 500, 400, 900}, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<model::HistorySample> rows;
        for (std::uint64_t t : c.times) rows.push_back(row_at(t, {0}));
        const auto v = evaluate_proof_checks(led_fixture(), rows, "hardware-capture");
        EXPECT_EQ(v.duplicate_interval_count, c.duplicates);
        EXPECT_EQ(v.non_monotonic_count, c.backwards);
        EXPECT_FALSE(v.timestamp_integrity_pass);
        EXPECT_EQ(check(v, "timestamp_integrity").detail, "timestamp review required");
        // In the backward case the positive gaps are 500 us, under the limit, and the check must
        // fail all the same: a short interval proves nothing when the timestamps are out of order.
        EXPECT_FALSE(check(v, "max_interval_le_1ms").pass);
        EXPECT_EQ(v.max_interval_ms.has_value(), c.intervals);
        if (!c.intervals) {
            EXPECT_EQ(check(v, "max_interval_le_1ms").detail, "no positive interval");
            EXPECT_FALSE(v.min_interval_ms || v.jitter_span_ms || v.average_interval_ms);
        }
    }
}

TEST(ProofChecks, EmptyAndSingleRowInputsGiveFailingChecks) {
    const auto none = evaluate_proof_checks(led_fixture(), {}, "hardware-capture");
    EXPECT_FALSE(none.duration_ms);
    EXPECT_EQ(none.interval_count, 0u);
    // Without rows only the three label checks can pass. Sample count, interval, integrity,
    // activity and pattern all need data, and missing data counts as a failure.
    EXPECT_EQ(none.proof_gate.passed_count, 3u);

    const std::vector<model::HistorySample> one{row_at(42, {1})};
    const auto single = evaluate_proof_checks(led_fixture(), one, "generated-test");
    // One row is both start and end, so the duration is zero and not absent. There is no interval
    // to average, and integrity cannot be shown from a single timestamp.
    EXPECT_EQ(*single.duration_ms, 0.0);
    EXPECT_EQ(single.interval_count, 0u);
    EXPECT_FALSE(single.average_interval_ms || single.average_sample_rate_hz);
    EXPECT_FALSE(single.timestamp_integrity_pass);

    model::JtagDevice no_lanes = led_fixture();
    // The rows keep their levels but no pin qualifies as a lane. A pattern with nothing to compare
    // must not count as a match.
    for (auto& p : no_lanes.pins) p.direction = model::PinDirection::Power;
    const auto v = evaluate_proof_checks(no_lanes, led_counter_rows(1000), "hardware-capture");
    EXPECT_EQ(v.signal_count, 0u);
    EXPECT_EQ(v.pattern.status, "needs_review");
}

TEST(ProofChecks, LaneActivityBreaksAtZAndUnknownLevels) {
    model::JtagDevice d;
    d.pins = {pin("a", "A", "1"), pin("b", "B", "2"), pin("far", "FAR", "3")};
    d.pins.push_back(pin("gnd", "GND", "4", model::PinDirection::Gnd));
    d.pins.push_back(pin("hidden", "H", "5", model::PinDirection::Input, false));
    // Lane A reads 0, z, 1; lane B toggles; lane FAR lies beyond every row's levels.
    const std::vector<model::HistorySample> rows{row_at(0, {0, 0}), row_at(10, {2, 1}), row_at(20, {1, 0})};
    const auto v = evaluate_proof_checks(d, rows, "generated-test");
    ASSERT_EQ(v.lane_stats.size(), 3u) << "power, nc, gnd and hidden pins are never lanes";
    // The z, code 2, is not a valid sample and also breaks the comparison. The reads 0, z, 1
    // therefore give two valid samples and no transition, although the two valid levels differ.
    EXPECT_EQ(v.lane_stats[0].valid_samples, 2u);
    EXPECT_EQ(v.lane_stats[0].transition_count, 0u);
    EXPECT_EQ(v.lane_stats[0].activity, "static");
    EXPECT_EQ(v.lane_stats[1].transition_count, 2u);
    EXPECT_EQ(v.lane_stats[1].activity, "active");
    EXPECT_EQ(v.lane_stats[2].valid_samples, 0u);
    EXPECT_EQ(v.pattern.lane_stats[2].mismatch_count, 3u) << "every row of a missing lane mismatches";
    // Totals are taken over the lanes: A and FAR add nothing, and B's 0, 1, 0 adds two transitions
    // and the one active lane.
    EXPECT_EQ(v.active_lane_count, 1u);
    EXPECT_EQ(v.transition_count, 2u);
}

TEST(ProofChecks, CounterMatchTakesAtMostSixteenLanesAndNeedsActivity) {
    model::JtagDevice d;
    for (int i = 0; i < 20; ++i) d.pins.push_back(pin("p" + std::to_string(i), "S" + std::to_string(i), "N"));
    std::vector<model::HistorySample> rows;
    // Every level stays low, so timing is regular but there is no activity, and lanes expected to
    // toggle cannot match.
    for (std::uint64_t k = 0; k < 100; ++k) rows.push_back(row_at(k * 1000, std::vector<std::uint8_t>(20, 0)));
    const auto v = evaluate_proof_checks(d, rows, "hardware-capture");
    EXPECT_EQ(v.pattern.pattern_lane_count, 16u);
    EXPECT_EQ(v.pattern.lane_stats.size(), 16u);
    EXPECT_FALSE(check(v, "logic_activity").pass);
    EXPECT_EQ(check(v, "logic_activity").detail, "no digital transitions");
    EXPECT_EQ(v.pattern.status, "needs_review");

    // A constant-low lane fits bit 6 with phase 0 over its first 64 rows only.
    const std::vector<Lane> one{{0, &d.pins[0]}};
    const std::vector<std::uint8_t> bit6{6};
    // The table passed in puts this lane on bit 6, which is low for rows 0 to 63 and high from row
    // 64. The lane stays low, so rows 64 to 99 mismatch: 100 - 64 = 36.
    const auto p = match_deterministic_counter(one, rows, true, std::span<const std::uint8_t>(bit6));
    EXPECT_EQ(p.lane_stats[0].half_period_samples, 64u);
    EXPECT_EQ(p.lane_stats[0].inferred_phase_samples, 0u);
    EXPECT_EQ(p.lane_stats[0].mismatch_count, 36u);
}

TEST(ProofChecks, JsonFormsWriteEveryFieldWithNullForAbsentFloats) {
    // Two rows at the same time leave no positive interval, which makes the five interval figures
    // null. The duration is still known, so it is written as 0.0.
    const std::vector<model::HistorySample> rows{row_at(5, {0}), row_at(5, {1})};
    const nlohmann::json j = sample_statistics_json(evaluate_proof_checks(led_fixture(), rows, "generated-test"));
    // The sizes are fixed at each level, so adding or dropping a field fails here until the
    // expected count is changed with it.
    EXPECT_EQ(j.size(), 25u);
    for (const char* key : {"min_interval_ms", "max_interval_ms", "jitter_span_ms", "average_interval_ms",
                            "average_sample_rate_hz"})
        EXPECT_TRUE(j.at(key).is_null()) << key;
    EXPECT_EQ(j.at("duration_ms"), 0.0);
    EXPECT_EQ(j.at("proof_gate").at("checks").size(), 8u);
    EXPECT_EQ(j.at("proof_gate").at("checks").at(0).size(), 4u);
    EXPECT_EQ(j.at("pattern").at("lane_stats").at(0).size(), 4u);
    EXPECT_EQ(j.at("lane_stats").at(0).size(), 6u);
    // JSON has no number for NaN or infinity, so both must become null.
    EXPECT_TRUE(float_or_null(std::numeric_limits<double>::quiet_NaN()).is_null());
    EXPECT_TRUE(float_or_null(std::numeric_limits<double>::infinity()).is_null());
}

TEST(ProofChecks, LogLinesNameTheFiguresAndTheFailedChecks) {
    const auto v = evaluate_proof_checks(led_fixture(), led_counter_rows(1000), "generated-test");
    const auto values = validation_summary_values(v);
    EXPECT_EQ(values.rate, "1000.0");
    EXPECT_EQ(values.max, "1.000 ms");
    // The generated label costs the three source checks, so 8 - 3 = 5 pass.
    EXPECT_EQ(values.passed, "5");
    const auto lines = validation_detail_lines(v);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text,
              "Timestamp validation: 0 non-monotonic, 0 duplicate; average 1.000 ms, min 1.000 ms, max 1.000 ms, "
              "jitter 0.000 ms.");
    // The timestamps are faultless, so this line is a success even though the proof as a whole
    // ends in a warning.
    EXPECT_EQ(lines[0].level, activity::LogLevel::Success);
    // A lane on bit b changes floor(999 / 2^b) times in 1000 rows. Bits 0 to 3 give 999 + 499 +
    // 249 + 124 = 1871 and are watched twice, and bits 4 and 5 add 62 + 31, so the total is 3742 +
    // 93 = 3835.
    EXPECT_EQ(lines[1].text, "Logic activity: 10 active lane(s), 3835 transition(s); deterministic pattern pass.");
    EXPECT_EQ(lines[2].text,
              "Stable <=1 ms hardware proof: NOT PROVEN (5/8 checks). Failed: hardware_capture_source, "
              "fpga_sampler_mode, hardware_timestamped.");
    EXPECT_EQ(lines[2].level, activity::LogLevel::Warning);

    // With no rows there is neither a rate nor a longest interval, and the two have different
    // placeholders.
    const WaveformValidation empty = evaluate_proof_checks(led_fixture(), {}, "generated-test");
    EXPECT_EQ(validation_summary_values(empty).rate, "--");
    EXPECT_EQ(validation_summary_values(empty).max, "n/a");
}

}  // namespace
}  // namespace qv::analysis::validation
