#pragma once
// Why an analysis request is refused once it was read: a limit it breaks, or a signal the
// loaded model does not hold. Agents see the sentence as the message of a 400 reply.

#include "base/coded_error.h"

#include <cstdint>
#include <span>

namespace qv::analysis {

enum class AnalysisErrorKind : std::uint8_t {
    PinIndexOutOfRange,
    SignalNotInModel,
    EdgeQuerySignalCount,
    EdgeQueryLimit,
    EdgeQueryWindowOrder,
    CheckCount,
    CheckId,
    DelayNeedsLimit,
    DelayMaxBelowMin,
    OccurrenceRange,
    OrderEdgeCount,
    QuietBeforeSignalCount,
    PeriodEdgeKind,
    IntervalNeedsLimit,
    IntervalMaxBelowMin,
    IntervalWindowOrder,
};

std::span<const base::ErrorEntry<AnalysisErrorKind>> error_entries(AnalysisErrorKind);

using AnalysisError = base::CodedError<AnalysisErrorKind>;

}  // namespace qv::analysis
