#pragma once
// The edge report: for each requested signal, the level changes the retained samples show in
// a time window, each with its quantisation interval, the levels at the window's ends and the
// sampling-interval statistics that say how coarse the timing is.

#include "analysis/analysis_error.h"
#include "analysis/edge_query.h"
#include "base/result.h"
#include "model/history_sample.h"
#include "model/jtag_device.h"

#include <span>
#include <string>
#include <string_view>

namespace qv::analysis {

inline constexpr std::string_view kEdgesSchema = "quellmar.waveform.edges.v1";

// The report as compact JSON text (keys in byte-wise order), or why the query was refused.
// `pins` are the selected device's pins, `samples` the complete history in time order and
// `source` the waveform source label, `segments` the captures the samples come from (a change
// between two captures is marked "across_capture_gap").
Result<std::string, AnalysisError> build_edges_report(std::span<const model::Pin> pins,
                                                      std::span<const model::HistorySample> samples,
                                                      std::string_view source, const EdgeQuery& query,
                                                      std::span<const model::CaptureSegment> segments = {});

}  // namespace qv::analysis
