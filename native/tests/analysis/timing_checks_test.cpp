// The timing checks' verdicts on small captures, each reproducing a case whose answer is
// known, and the report around them.

#include "analysis/timing_report.h"

#include "analysis_fixture.h"

#include <gtest/gtest.h>

namespace qv::analysis {
namespace {

using nlohmann::json;
using test::parsed;

// An error is recorded as a non-fatal failure and yields a null json, so the calling test
// continues and its expectations on the fields fail too.
json run(std::span<const model::Pin> pins, std::span<const model::HistorySample> samples,
         std::vector<TimingCheck> checks) {
    auto text = run_timing_checks(pins, samples, "bench", checks);
    EXPECT_TRUE(text.ok()) << (text.ok() ? "" : text.error().message());
    return text.ok() ? parsed(*text) : json();
}

// Runs the check as the only entry of a request, so its result is always at index 0.
json first_result(std::span<const model::Pin> pins, std::span<const model::HistorySample> samples, TimingCheck check) {
    return run(pins, samples, {std::move(check)})["results"][0];
}

// The defaults name the first change of any kind, which in these small captures is usually the
// only edge of the signal.
EdgeRef edge(std::string name, EdgeKind kind = EdgeKind::Any, std::uint64_t occurrence = 1) {
    return EdgeRef{SignalRef::named(std::move(name)), kind, occurrence, std::nullopt};
}

// A limit left empty leaves that side open; the report then shows it as null.
DelayCheck delay(std::optional<std::uint64_t> min, std::optional<std::uint64_t> max) {
    return DelayCheck{"d1", edge("a"), edge("b"), min, max, std::nullopt};
}

// Samples every 100 us from 0; a rises at 1000 (previous sample 900), b at 1500 (1400).
std::vector<model::HistorySample> delay_capture() {
    std::vector<std::string_view> rows;
    static const std::string kRows[] = {"00", "10", "11"};
    // The levels are 00 up to 900, 10 from 1000 to 1400 and 11 from 1500 to 2000, which makes 21
    // samples. The rows are views into kRows, which is static and so outlives them.
    for (int t = 0; t <= 2000; t += 100) rows.push_back(kRows[t < 1000 ? 0 : t < 1500 ? 1 : 2]);
    std::vector<model::HistorySample> samples;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        samples.push_back(model::HistorySample{{}, {}, k, k * 100});
        for (char c : rows[k]) samples.back().levels.push_back(test::level_code(c));
    }
    return samples;
}

TEST(DelayCheck, VerdictsFromTheSampleIntervals) {
    const auto pins = test::pins_named({"a", "b"});
    const auto samples = delay_capture();
    // The measured delay is 1500 - 1000 = 500. The true edges lie somewhere between their samples,
    // so the shortest possible delay is 1400 - 1000 = 400 and the longest 1500 - 900 = 600. Both
    // are within 300 to 700, hence the pass.
    json r = first_result(pins, samples, delay(300, 700));
    EXPECT_EQ(r["status"], "pass");
    EXPECT_EQ(r["measured_us"], 500);
    EXPECT_EQ(r["bounds_us"], json::parse("[400,600]"));
    EXPECT_TRUE(r["outside_limit_by_us"].is_null());
    EXPECT_EQ(r["limits_us"], json::parse(R"({"max":700,"min":300})"));
    EXPECT_EQ(r["from"], json::parse(R"({"edge":"any","occurrence":1,"signal":"a","t_prev_us":900,"t_us":1000})"));
    EXPECT_EQ(r["to"], json::parse(R"({"edge":"any","occurrence":1,"signal":"b","t_prev_us":1400,"t_us":1500})"));
    EXPECT_EQ(r["type"], "delay");
    EXPECT_EQ(r["id"], "d1");
    EXPECT_FALSE(r.contains("spec_source"));

    // A minimum of 450 lies between the bounds 400 and 600: some possible delays meet it and
    // others do not.
    EXPECT_EQ(first_result(pins, samples, delay(450, 700))["status"], "inconclusive");
    r = first_result(pins, samples, delay(650, 900));
    EXPECT_EQ(r["status"], "fail");
    // The distance is signed and taken from the measured delay, not from a bound: 500 - 650 =
    // -150, negative for a delay that is too short.
    EXPECT_EQ(r["outside_limit_by_us"], -150);
    // A bound equal to a limit is inside it.
    EXPECT_EQ(first_result(pins, samples, delay(400, 600))["status"], "pass");
    // The longest possible delay is 600, one below the minimum, so no delay the samples allow can
    // meet it.
    EXPECT_EQ(first_result(pins, samples, delay(601, std::nullopt))["status"], "fail");
}

TEST(DelayCheck, OnlyAMaximumAndAMeasuredDelayAboveIt) {
    const auto pins = test::pins_named({"a", "b"});
    // a rises at 1000 (900), b at 2200 (2100): measured 1200, bounds [1100, 1300].
    const auto samples = test::capture({{900, "00"}, {1000, "10"}, {2100, "10"}, {2200, "11"}});
    // Even the shortest possible delay, 1100, is above the maximum of 1000. The distance is
    // positive on this side: 1200 - 1000 = 200.
    const json r = first_result(pins, samples, delay(std::nullopt, 1000));
    EXPECT_EQ(r["status"], "fail");
    EXPECT_EQ(r["measured_us"], 1200);
    EXPECT_EQ(r["bounds_us"], json::parse("[1100,1300]"));
    EXPECT_EQ(r["outside_limit_by_us"], 200);
    EXPECT_EQ(r["limits_us"], json::parse(R"({"max":1000,"min":null})"));
}

// Both edges first show in one sample: the end edge may have come first, so the delay lies
// anywhere in (-100, 100). Without a minimum a check used to pass on that; a negative delay
// meets no limit, so the answer is inconclusive unless every allowed delay is too short.
TEST(DelayCheck, EdgesInOneSampleNeverPassAsTheirOrderIsUnknown) {
    const auto pins = test::pins_named({"a", "b"});
    const auto samples = test::capture({{900, "00"}, {1000, "11"}, {1100, "11"}});
    json r = first_result(pins, samples, delay(std::nullopt, 500));
    EXPECT_EQ(r["status"], "inconclusive");
    EXPECT_EQ(r["measured_us"], 0);
    EXPECT_EQ(r["bounds_us"], json::parse("[0,100]")) << "the reported bounds stay the non-negative ones";
    EXPECT_TRUE(r["outside_limit_by_us"].is_null());
    // The limits match the reported bounds exactly and would pass by those alone. The result shows
    // that the verdict also weighs the negative delays, which the report leaves out.
    EXPECT_EQ(first_result(pins, samples, delay(0, 100))["status"], "inconclusive");
    // No delay in the open range up to 100 reaches 101, so this fails even though the order of the
    // edges is unknown.
    EXPECT_EQ(first_result(pins, samples, delay(101, std::nullopt))["status"], "fail");
    r = first_result(pins, samples, delay(50, 500));
    EXPECT_EQ(r["status"], "inconclusive");
    // The distance to the limit is given for an inconclusive result too, as the measured 0 lies 50
    // below the minimum.
    EXPECT_EQ(r["outside_limit_by_us"], -50);
}

TEST(DelayCheck, EdgesNotObserved) {
    const auto pins = test::pins_named({"a", "b"});
    const auto samples = test::capture({{0, "00"}, {10, "10"}});
    // The start edge is missing, so the result names it and carries no "from". The spec source is
    // copied into the result even when nothing could be measured.
    json r = first_result(pins, samples, DelayCheck{"d1", edge("a", EdgeKind::Falling), edge("b"), {}, 5, "datasheet"});
    EXPECT_EQ(r["status"], "not_found");
    EXPECT_EQ(r["detail"], "a falling #1 was not observed");
    EXPECT_FALSE(r.contains("from"));
    EXPECT_EQ(r["spec_source"], "datasheet");
    // Here a changes at 10 but b never does. The start edge is still reported, which tells the
    // reader from which point the end edge was sought.
    r = first_result(pins, samples, delay(std::nullopt, 5));
    EXPECT_EQ(r["detail"], "b any #1 was not observed after the start edge");
    EXPECT_EQ(r["from"]["t_us"], 10);
}

OrderCheck order(std::vector<std::string> names) {
    OrderCheck check{"o1", {}, std::nullopt};
    // Each name becomes a reference to that signal's first change, without a time bound, so an
    // edge that came too early is still found and can be reported as a violation.
    for (auto& name : names) check.sequence.push_back(edge(name));
    return check;
}

TEST(OrderCheck, SameSampleIsInconclusiveAndEarlierIsAFailure) {
    const auto pins = test::pins_named({"A", "B", "C"});
    // A and B first show in one sample.
    json r = first_result(pins, test::capture({{0, "000"}, {10, "110"}}), order({"A", "B"}));
    // Both edges have the same sample interval, 0 to 10. The step of a violation is the index of
    // the later edge in the sequence, so the first pair is step 1.
    EXPECT_EQ(r["status"], "inconclusive");
    EXPECT_EQ(r["violations"], json::parse(
        R"([{"detail":"both edges fall inside the same sample interval; order cannot be resolved","step":1}])"));
    EXPECT_EQ(r["edges"].size(), 2u);
    // B shows earlier than A.
    r = first_result(pins, test::capture({{0, "000"}, {10, "010"}, {20, "110"}}), order({"A", "B"}));
    EXPECT_EQ(r["status"], "fail");
    EXPECT_EQ(r["violations"][0]["detail"], "B any #1 was observed before A any #1");
    // A and B in one sample, C before B: both pairs recorded.
    r = first_result(pins, test::capture({{0, "000"}, {10, "001"}, {20, "111"}}), order({"A", "B", "C"}));
    // The pair A, B alone would be inconclusive, but C at 10 comes before B at 20, and one failed
    // pair decides the whole check. The earlier same-sample entry stays in the list.
    EXPECT_EQ(r["status"], "fail");
    ASSERT_EQ(r["violations"].size(), 2u);
    EXPECT_EQ(r["violations"][0]["step"], 1);
    EXPECT_EQ(r["violations"][1]["step"], 2);
    EXPECT_EQ(r["violations"][1]["detail"], "C any #1 was observed before B any #1");
    // B before A, C in B's sample: once failed, a same-sample pair is not recorded.
    r = first_result(pins, test::capture({{0, "000"}, {10, "011"}, {20, "111"}}), order({"A", "B", "C"}));
    EXPECT_EQ(r["status"], "fail");
    // B at 10 comes before A at 20, which fails step 1. B and C share the sample at 10, but that
    // can no longer change the answer and is left out.
    ASSERT_EQ(r["violations"].size(), 1u);
    EXPECT_EQ(r["violations"][0]["step"], 1);
    // In order.
    r = first_result(pins, test::capture({{0, "000"}, {10, "100"}, {20, "110"}}), order({"A", "B"}));
    EXPECT_EQ(r["status"], "pass");
    // Without violations the list is empty and not null.
    EXPECT_EQ(r["violations"], json::array());
    r = first_result(pins, test::capture({{0, "000"}, {10, "100"}}), order({"A", "B", "C"}));
    EXPECT_EQ(r["status"], "not_found");
    // Neither B nor C changes; the detail names the first missing edge in the sequence.
    EXPECT_EQ(r["detail"], "B any #1 was not observed");
}

QuietBeforeCheck quiet(std::vector<SignalRef> signals, EdgeRef reference) {
    return QuietBeforeCheck{"q1", std::move(signals), std::move(reference), std::nullopt};
}

TEST(QuietBeforeCheck, ChangesBeforeTheReferenceSample) {
    const auto pins = test::pins_named({"ref", "d"});
    // ref toggles at 10 and rises again at 30; d changes only in ref's second rising sample.
    const auto samples = test::capture({{0, "00"}, {10, "10"}, {20, "00"}, {30, "11"}});
    json r = first_result(pins, samples, quiet({SignalRef::named("d")}, edge("ref", EdgeKind::Rising, 2)));
    // d changes in the very sample that shows the reference edge, so either may have come first.
    // The edge is listed but marked as not definitely before, which is too little to fail the
    // check.
    EXPECT_EQ(r["status"], "inconclusive");
    EXPECT_EQ(r["edges_before_reference"], json::parse(
        R"([{"definitely_before_reference":false,"signal":"d","t_prev_us":20,"t_us":30}])"));
    EXPECT_EQ(r["reference"]["t_us"], 30);
    // The reference's own signal: its earlier edges fail the check, the reference itself does not.
    r = first_result(pins, samples, quiet({SignalRef::named("ref")}, edge("ref", EdgeKind::Rising, 2)));
    // The edges of ref at 10 and 20 come before its second rise at 30 and are both listed. The
    // edge at 30 is the reference itself and must be left out, or a signal could never be quiet
    // before its own edge.
    EXPECT_EQ(r["status"], "fail");
    EXPECT_EQ(r["edges_before_reference"].size(), 2u);
    // With the first rise as the reference nothing comes before it, so the same signal passes.
    r = first_result(pins, samples, quiet({SignalRef::named("ref")}, edge("ref", EdgeKind::Rising, 1)));
    EXPECT_EQ(r["status"], "pass");
    // ref falls only once, at 20. Without a reference there is no time to be quiet before, so the
    // check ends as not found.
    r = first_result(pins, samples, quiet({SignalRef::named("d")}, edge("ref", EdgeKind::Falling, 2)));
    EXPECT_EQ(r["status"], "not_found");
    EXPECT_EQ(r["detail"], "ref falling #2 was not observed");
}

TEST(QuietBeforeCheck, ListsSixteenEdgesAndDecidesOnAll) {
    const auto pins = test::pins_named({"ref", "d"});
    std::vector<model::HistorySample> samples;
    for (std::uint64_t k = 0; k <= 21; ++k) {
        const std::uint8_t d = k < 20 ? k % 2 : 1;  // twenty changes, then still
        // d changes in samples 1 through 19, and ref makes its only edge in sample 21, at 210 us.
        // All changes of d are therefore definitely before the reference, and they outnumber the
        // sixteen that the list shows.
        samples.push_back(model::HistorySample{{static_cast<std::uint8_t>(k == 21), d}, {}, k, k * 10});
    }
    const json r = first_result(pins, samples, quiet({SignalRef::pin(1)}, edge("ref")));
    EXPECT_EQ(r["status"], "fail");
    EXPECT_EQ(r["edges_before_reference"].size(), 16u);
}

// Judges the high pulses of signal a over the whole capture, as neither end of the window is set.
PulseWidthCheck pulse(std::optional<std::uint64_t> min, std::optional<std::uint64_t> max) {
    return PulseWidthCheck{"w1", SignalRef::named("a"), PulseLevel::High, min, max, {}, {}, std::nullopt};
}

TEST(IntervalChecks, AHighPulseJudgedOverItsBounds) {
    const auto pins = test::pins_named({"a"});
    const auto samples = test::capture({{900, "0"}, {1000, "1"}, {1400, "1"}, {1500, "0"}, {1600, "0"}});
    // The pulse rises between 900 and 1000 and falls between 1400 and 1500. Its width is at least
    // 1400 - 1000 = 400 and at most 1500 - 900 = 600, and the minimum of 450 lies between the two.
    json r = first_result(pins, samples, pulse(450, 700));
    EXPECT_EQ(r["status"], "inconclusive");
    EXPECT_EQ(r["measure"], "high_pulse_width");
    EXPECT_EQ(r["intervals"], 1);
    EXPECT_EQ(r["inconclusive"], 1);
    EXPECT_EQ(r["flagged"], json::parse(
        R"([{"bounds_us":[400,600],"end_t_us":1500,"measured_us":500,"start_t_us":1000,"status":"inconclusive"}])"));
    // The statistics come from the measured widths, not the bounds; with one pulse all three are
    // 500, and the mean is written as a decimal number.
    EXPECT_EQ(r["measured_us"], json::parse(R"({"max":500,"mean":500.0,"min":500})"));
    EXPECT_TRUE(r["detail"].is_null());
    EXPECT_EQ(r["signal"], "a");
    EXPECT_EQ(r["pin_index"], 0);
    EXPECT_EQ(r["type"], "pulse_width");
    EXPECT_EQ(r["window_us"], json::parse(R"({"end":null,"start":null})"));
    // The limits equal the bounds and count as met. One more on the minimum, as in the next check,
    // puts every possible width below it.
    EXPECT_EQ(first_result(pins, samples, pulse(400, 600))["status"], "pass");
    EXPECT_EQ(first_result(pins, samples, pulse(601, std::nullopt))["status"], "fail");
}

TEST(IntervalChecks, APulseThatDipsToZIsInconclusive) {
    const auto pins = test::pins_named({"a"});
    const auto samples = test::regular_capture(0, 100, {"0", "1", "z", "1", "0"});
    // The limits are so wide that the length cannot decide the answer. It is the z at 200, where
    // the level is unknown between two highs, that prevents a pass.
    EXPECT_EQ(first_result(pins, samples, pulse(0, 100000))["status"], "inconclusive");
}

TEST(IntervalChecks, TheWindowTakesOnlyCompleteIntervals) {
    const auto pins = test::pins_named({"a"});
    // Rising at 100 (0), falling at 300 (200), rising at 500 (400), falling at 700 (600).
    const auto samples = test::regular_capture(0, 100, {"0", "1", "1", "0", "0", "1", "1", "0"});
    PulseWidthCheck check = pulse(0, 1000);
    // An interval counts only if its first edge surely happened inside the window, so the previous
    // sample matters: it is at 0, before 50. Only the second pulse, 500 to 700, remains.
    check.t_start_us = 50;  // the first rising edge's previous sample lies before it
    json r = first_result(pins, samples, check);
    EXPECT_EQ(r["intervals"], 1);
    EXPECT_EQ(r["measured_us"]["min"], 200);
    check.t_start_us = 0;
    // The first pulse, 100 to 300, is complete and counts again, as its previous sample at 0 lies
    // exactly on the start. The second ends at 700, one past the window.
    check.t_end_us = 699;  // the second pulse's falling edge lies past the end
    r = first_result(pins, samples, check);
    EXPECT_EQ(r["intervals"], 1);
    EXPECT_EQ(r["window_us"], json::parse(R"({"end":699,"start":0})"));
    check.t_start_us = std::nullopt;
    // The first pulse falls at 300, so even that one is now incomplete. No interval gives
    // not_found with null statistics, rather than a pass because nothing failed.
    check.t_end_us = 299;
    r = first_result(pins, samples, check);
    EXPECT_EQ(r["status"], "not_found");
    EXPECT_EQ(r["detail"], "no complete interval was observed in the window");
    EXPECT_TRUE(r["measured_us"].is_null());
    EXPECT_EQ(r["intervals"], 0);
}

TEST(IntervalChecks, PeriodsCountTenFailuresAndFlagEight) {
    const auto pins = test::pins_named({"clk"});
    std::vector<model::HistorySample> samples;
    // The clock is low at even k and high at odd k, so it rises at 10, 30 and so on up to 230 and
    // falls at 20, 40 and so on up to 220.
    for (std::uint64_t k = 0; k < 24; ++k) samples.push_back(model::HistorySample{{static_cast<std::uint8_t>(k % 2)}, {}, k, k * 10});
    // Twelve rising edges, eleven periods of 20 us.
    PeriodCheck check{"p1", SignalRef::pin(0), EdgeKind::Rising, 100, std::nullopt, {}, {}, std::nullopt};
    // Each period is 20 us with bounds 10 and 30, all below the minimum of 100. The count covers
    // all eleven failures, while the flagged list stops at eight.
    json r = first_result(pins, samples, check);
    EXPECT_EQ(r["fail"], 11);
    EXPECT_EQ(r["flagged"].size(), 8u);
    EXPECT_EQ(r["measure"], "rising_to_rising_period");
    EXPECT_EQ(r["status"], "fail");
    // The falling edges at 20 and 40 have previous samples at 10 and 30, so a period can be from
    // 30 - 20 = 10 to 40 - 10 = 30 us. Those are the limits set here, and they are met.
    check.which = EdgeKind::Falling;
    check.min_us = 10;
    check.max_us = 30;
    r = first_result(pins, samples, check);
    EXPECT_EQ(r["status"], "pass");
    EXPECT_EQ(r["intervals"], 10) << "eleven falling edges";
    EXPECT_EQ(r["measure"], "falling_to_falling_period");
    check.t_start_us = 10;
    check.t_end_us = 50;  // falling edges at 20 and 40: one period
    EXPECT_EQ(first_result(pins, samples, check)["intervals"], 1);
    // Only the falling edge at 20 is left in the window, and a period needs two.
    check.t_end_us = 30;
    EXPECT_EQ(first_result(pins, samples, check)["status"], "not_found");
}

TEST(IntervalChecks, TheMeanIsRoundedToOneDecimal) {
    const auto pins = test::pins_named({"clk"});
    // Rising edges at 100, 200, 300, 401: lengths 100, 100 and 101.
    const auto samples = test::capture({{0, "0"}, {100, "1"}, {150, "0"}, {200, "1"}, {250, "0"}, {300, "1"}, {350, "0"}, {401, "1"}});
    // The three lengths add up to 301, and 301 / 3 = 100.33 is reported as 100.3.
    const json r = first_result(pins, samples, PeriodCheck{"p1", SignalRef::pin(0), EdgeKind::Rising, {}, 1000, {}, {}, {}});
    EXPECT_EQ(r["measured_us"], json::parse(R"({"max":101,"mean":100.3,"min":100})"));
}

TEST(TimingReport, SummaryAndVerdict) {
    const auto pins = test::pins_named({"a", "b"});
    const auto samples = delay_capture();
    // Against the bounds of 400 to 600 these limits give one check for each verdict that a
    // measured delay can have.
    const TimingCheck pass = delay(300, 700), inconclusive = delay(450, 700), fail = delay(650, 900);
    const TimingCheck missing = DelayCheck{"d9", edge("a", EdgeKind::Falling), edge("b"), {}, 5, {}};
    // A missing edge keeps the verdict from being a pass even though the other checks pass. The
    // summary counts results, so the repeated check counts twice.
    json r = run(pins, samples, {pass, missing, pass});
    EXPECT_EQ(r["verdict"], "incomplete");
    EXPECT_EQ(r["summary"], json::parse(R"({"fail":0,"inconclusive":0,"not_found":1,"pass":2})"));
    // A failure outranks both a missing edge and an inconclusive result, wherever it stands in the
    // list.
    r = run(pins, samples, {inconclusive, missing, fail});
    EXPECT_EQ(r["verdict"], "fail");
    r = run(pins, samples, {pass});
    EXPECT_EQ(r["verdict"], "pass");
    EXPECT_EQ(r["schema"], "quellmar.timing.check.v1");
    EXPECT_EQ(r["scope"], "main_waveform");
    EXPECT_EQ(r["source"], "bench");
    EXPECT_EQ(r["ok"], true);
    // The 21 samples of the capture have 20 intervals between them, all of 100 us.
    EXPECT_EQ(r["sample_interval_us"], json::parse(R"({"avg":100.0,"intervals":20,"max":100,"min":100})"));
    EXPECT_EQ(r["decision_rule"],
              "pass: every delay the samples allow lies inside the limits; fail: none does; inconclusive: the sample "
              "interval straddles a limit. pulse_width and period checks apply the rule to every complete interval "
              "and report the worst.");
}

TEST(TimingReport, AnUnknownSignalInALaterCheckFailsTheWholeRequest) {
    const auto pins = test::pins_named({"a", "b"});
    const auto samples = delay_capture();
    DelayCheck third = delay(1, 5);
    // Only the last check has a bad name. The two before it could be judged, but the request
    // returns an error and no partial report.
    third.to.signal = SignalRef::named("ghost");
    auto r = run_timing_checks(pins, samples, "x", {delay(1, 5), delay(1, 5), third});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message(), "signal ghost is not in the loaded model");
    // An empty list is refused as an error, so it cannot be read as a report in which nothing
    // failed.
    auto empty = run_timing_checks(pins, samples, "x", {});
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().message(), "checks must contain 1 through 64 entries");
    // Fewer than two samples: every reference is not observed.
    const auto one = test::capture({{0, "11"}});
    // The level is 1 from the start, but with no earlier sample to compare it with there is no
    // edge to find.
    EXPECT_EQ(run(pins, one, {delay(1, 5)})["results"][0]["status"], "not_found");
}

// Nothing measured across the pause between two captures passes or fails: the time line shows
// the pause as a short gap, so neither bound of a delay or a pulse that spans it holds.
TEST(TimingChecks, NothingMeasuredAcrossThePauseBetweenTwoCapturesPassesOrFails) {
    const auto pins = test::pins_named({"p", "q"});
    const test::TwoCaptures two = test::two_captures();
    const std::vector<TimingCheck> checks = {
        IntervalCheck<PulseLevel>{"high", SignalRef::named("p"), PulseLevel::High, 150, 450, std::nullopt, std::nullopt, std::nullopt},
        DelayCheck{"within", edge("p", EdgeKind::Rising), edge("q", EdgeKind::Rising), 400, 600, std::nullopt},
        DelayCheck{"across", edge("q", EdgeKind::Rising), edge("p", EdgeKind::Rising), 0, 5000, std::nullopt},
    };
    // The segments tell the checks where one capture ends and the next begins. The samples alone
    // cannot show it, which the last expectation proves by leaving the segments out.
    auto text = run_timing_checks(pins, two.samples, "bench", checks, two.segments);
    ASSERT_TRUE(text.ok()) << text.error().message();
    const json r = parsed(*text);
    const json& high = r["results"][0];
    EXPECT_EQ(high["status"], "inconclusive") << high;
    // The pulse across the pause still counts as an interval and makes the whole check
    // inconclusive, but its length is kept out of the statistics, so the minimum, maximum and mean
    // are all 300.
    EXPECT_EQ(high["intervals"], 2);
    EXPECT_EQ(high["pass"], 1) << "the pulse inside the second capture";
    EXPECT_EQ(high["inconclusive"], 1) << "the pulse that spans the pause";
    EXPECT_EQ(high["measured_us"], json::parse(R"({"max":300,"mean":300.0,"min":300})")) << "only what was measured";
    EXPECT_EQ(high["flagged"][0]["across_capture_gap"], true);
    EXPECT_EQ(r["results"][1]["status"], "pass") << "a delay inside one capture";
    // The limits of 0 to 5000 would admit the apparent delay. The pause has no known length, so
    // the edges are found and reported, but the check must not pass.
    EXPECT_EQ(r["results"][2]["status"], "inconclusive") << r["results"][2];
    EXPECT_EQ(r["results"][2]["to"]["t_us"], 1800);
    EXPECT_EQ(r["sample_interval_us"]["max"], 100) << "the pause is no sample interval";

    // The same samples taken for one capture measure the pause as a pulse of 1200 us.
    EXPECT_EQ(parsed(*run_timing_checks(pins, two.samples, "bench", checks))["results"][0]["status"], "fail");
}

}  // namespace
}  // namespace qv::analysis
