/*
 * Runs both history reports through one path: from_history collects the samples, hands them to the
 * report's own builder and sorts failures into two kinds. A failed collection ends the call before
 * the builder runs, so a bad request on an incomplete history is reported as HistoryIncomplete.
 */
#include "analysis/history_reports.h"

#include "analysis/edges_report.h"
#include "analysis/timing_report.h"

namespace qv::analysis {
namespace {

template <typename Build>
Result<std::string, ReportFailure> from_history(capture::WaveformHistory& history, Build build) {
    auto samples = history.collect_complete();
    if (!samples) return err(ReportFailure{ReportFailureKind::HistoryIncomplete, std::move(samples.error())});
    // The span points into the local `samples`, so the builder must return a finished string and
    // keep no view of it.
    auto report = build(std::span<const model::HistorySample>(*samples));
    if (!report) return err(ReportFailure{ReportFailureKind::RequestRefused, report.error().message()});
    return std::move(*report);
}

}  // namespace

Result<std::string, ReportFailure> build_edges_report(std::span<const model::Pin> pins,
                                                      capture::WaveformHistory& history, std::string_view source,
                                                      const EdgeQuery& query) {
    // Picks the overload over plain samples; the segments are read after the collection has
    // succeeded.
    return from_history(history, [&](std::span<const model::HistorySample> samples) {
        return build_edges_report(pins, samples, source, query, history.segments());
    });
}

Result<std::string, ReportFailure> run_timing_checks(std::span<const model::Pin> pins,
                                                     capture::WaveformHistory& history, std::string_view source,
                                                     const TimingCheckRequest& request) {
    return from_history(history, [&](std::span<const model::HistorySample> samples) {
        return run_timing_checks(pins, samples, source, request.checks, history.segments());
    });
}

}  // namespace qv::analysis
