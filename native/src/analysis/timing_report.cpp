/*
 * Runs a list of timing checks over captured samples and renders the outcome as one JSON report.
 * The limits are validated first; then each check is evaluated against one shared edge source, its
 * rendered result is stored and its status tallied. The tally feeds both the summary and the
 * verdict. An error from validation or from a single check ends the run without a report.
 */
#include "analysis/timing_report.h"

#include "analysis/check_evaluation.h"

namespace qv::analysis {
namespace {

constexpr std::string_view kDecisionRule =
    "pass: every delay the samples allow lies inside the limits; fail: none does; inconclusive: the sample interval "
    "straddles a limit. pulse_width and period checks apply the rule to every complete interval and report the worst.";

}  // namespace

Result<std::string, AnalysisError> run_timing_checks(std::span<const model::Pin> pins,
                                                     std::span<const model::HistorySample> samples,
                                                     std::string_view source, const std::vector<TimingCheck>& checks,
                                                     std::span<const model::CaptureSegment> segments, SignalEdgeSource::Reuse reuse) {
    if (auto refused = validate_timing_checks(checks)) return err(std::move(*refused));
    SignalEdgeSource edges(samples, reuse, CaptureBreaks(segments));
    CheckContext context{pins, edges};
    // Indexed by the numeric value of CheckStatus, so a new status needs a larger array as well as
    // a summary entry.
    std::uint64_t tally[4] = {0, 0, 0, 0};  // by CheckStatus
    std::vector<std::string> results;
    for (const TimingCheck& check : checks) {
        auto evaluated = std::visit([&](const auto& c) { return evaluate_check(c, context); }, check);
        if (!evaluated) return err(std::move(evaluated.error()));
        CheckOutcome& outcome = *evaluated;
        outcome.keys.text("id", check_id(check))
            .text("status", check_status_name(outcome.status))
            .text("type", check_type_name(check));
        // The key is left out altogether when the check cites no source.
        if (const auto& cited = check_source(check)) outcome.keys.text("spec_source", *cited);
        results.push_back(outcome.keys.render());
        ++tally[static_cast<std::size_t>(outcome.status)];
    }
    // Uses the breaks already held by the edge source, so the interval statistics and the checks
    // split the samples at the same places.
    const IntervalTally intervals = sample_intervals(samples, edges.breaks());

    const auto count = [&](CheckStatus status) { return tally[static_cast<std::size_t>(status)]; };
    // The worst status wins. Three passes and one not_found give "incomplete"; one added fail
    // turns that into "fail".
    std::string_view verdict = "pass";
    if (count(CheckStatus::Fail) > 0)
        verdict = "fail";
    else if (count(CheckStatus::Inconclusive) > 0 || count(CheckStatus::NotFound) > 0)
        verdict = "incomplete";
    return ReportObject()
        .text("decision_rule", kDecisionRule)
        .boolean("ok", true)
        .rendered("results", render_array(results))
        .rendered("sample_interval_us", interval_stats_json(intervals))
        .text("schema", kTimingSchema)
        .text("scope", "main_waveform")
        .text("source", source)
        .rendered("summary", ReportObject()
                                 .u64("fail", count(CheckStatus::Fail))
                                 .u64("inconclusive", count(CheckStatus::Inconclusive))
                                 .u64("not_found", count(CheckStatus::NotFound))
                                 .u64("pass", count(CheckStatus::Pass))
                                 .render())
        .text("verdict", verdict)
        .render();
}

}  // namespace qv::analysis
