#pragma once
// One timing check evaluated against the retained samples: its status and the keys of its
// result beyond the common ones (id, spec_source, status, type). A check passes only when
// every timing the samples allow satisfies it, fails only when none does, and is
// inconclusive otherwise.

#include "analysis/analysis_error.h"
#include "analysis/report_object.h"
#include "analysis/signal_edges.h"
#include "analysis/timing_check.h"
#include "base/result.h"

#include <span>
#include <string_view>

namespace qv::analysis {

enum class CheckStatus : std::uint8_t { Pass, Fail, Inconclusive, NotFound };

// "pass", "fail", "inconclusive", "not_found".
std::string_view check_status_name(CheckStatus status);

struct CheckOutcome {
    CheckStatus status = CheckStatus::Pass;
    ReportObject keys;
};

struct CheckContext {
    std::span<const model::Pin> pins;
    SignalEdgeSource& edges;
};

// A failure is a signal the loaded model does not hold; it ends the whole evaluation.
using Evaluation = Result<CheckOutcome, AnalysisError>;

Evaluation evaluate_check(const DelayCheck& check, CheckContext& context);
Evaluation evaluate_check(const OrderCheck& check, CheckContext& context);
Evaluation evaluate_check(const QuietBeforeCheck& check, CheckContext& context);
Evaluation evaluate_check(const PulseWidthCheck& check, CheckContext& context);
Evaluation evaluate_check(const PeriodCheck& check, CheckContext& context);

// A check ended because an edge it needs was not observed: its detail is "{edge} was not
// observed" followed by `after`, beside the keys it already holds.
CheckOutcome edge_not_observed(CheckOutcome outcome, const EdgeRef& ref, std::string_view after = {});

// The limits object of a result: {max, min}, null where absent.
std::string limits_json(std::optional<std::uint64_t> min_us, std::optional<std::uint64_t> max_us);

}  // namespace qv::analysis
