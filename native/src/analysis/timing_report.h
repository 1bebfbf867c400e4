#pragma once
// The timing-check report: one result per check in request order, a summary of the
// statuses and an overall verdict that never claims more than the sampling allows.

#include "analysis/analysis_error.h"
#include "analysis/signal_edges.h"
#include "analysis/timing_check.h"
#include "base/result.h"
#include "model/jtag_device.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::analysis {

inline constexpr std::string_view kTimingSchema = "quellmar.timing.check.v1";

// The report as compact JSON text (keys in byte-wise order), or why the request was refused
// (a broken limit, or a signal the pins do not hold, which drops every result).
// `segments`: the captures the samples come from; nothing measured across the pause between two
// of them passes or fails.
Result<std::string, AnalysisError> run_timing_checks(
    std::span<const model::Pin> pins, std::span<const model::HistorySample> samples, std::string_view source,
    const std::vector<TimingCheck>& checks, std::span<const model::CaptureSegment> segments = {},
    SignalEdgeSource::Reuse reuse = SignalEdgeSource::Reuse::KeepForRequest);

}  // namespace qv::analysis
