#pragma once
// The two reports built straight from the capture store: the complete history is collected
// first, and a history that cannot be collected whole (a memory-only store that rolled over,
// an unreadable cache block) is told apart from a refused request, as agents get another
// answer for it.

#include "analysis/edge_query.h"
#include "analysis/timing_check.h"
#include "base/result.h"
#include "capture/waveform_history.h"
#include "model/jtag_device.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::analysis {

enum class ReportFailureKind : std::uint8_t {
    HistoryIncomplete,  // the store's own text
    RequestRefused,     // a broken limit or an unknown signal
};

struct ReportFailure {
    ReportFailureKind kind = ReportFailureKind::RequestRefused;
    std::string message;
};

Result<std::string, ReportFailure> build_edges_report(std::span<const model::Pin> pins,
                                                      capture::WaveformHistory& history, std::string_view source,
                                                      const EdgeQuery& query);

Result<std::string, ReportFailure> run_timing_checks(std::span<const model::Pin> pins,
                                                     capture::WaveformHistory& history, std::string_view source,
                                                     const TimingCheckRequest& request);

}  // namespace qv::analysis
