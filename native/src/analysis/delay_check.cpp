// Delay: from one edge to the next matching edge at or after it, judged against inclusive
// limits over every delay the two edges' sample intervals allow.

#include "analysis/check_evaluation.h"
#include "base/saturating.h"

#include <algorithm>
#include <limits>

namespace qv::analysis {
namespace {

std::int64_t clamp_to_i64(__int128 value) {
    constexpr __int128 lo = std::numeric_limits<std::int64_t>::min();
    constexpr __int128 hi = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp(value, lo, hi));
}

std::string edge_json(CheckContext& context, const EdgeRef& ref, const EdgeMatch& match) {
    std::string out;
    auto writer = base::json::JsonWriter::into(out, base::json::JsonStyle::Compact);
    write_edge_ref_json(writer, context.pins, ref.occurrence, ref.edge, match);
    return out;
}

}  // namespace

Evaluation evaluate_check(const DelayCheck& check, CheckContext& context) {
    CheckOutcome outcome;
    auto start = find_edge_occurrence(context.pins, context.edges, check.from, 0);
    if (!start) return err(std::move(start.error()));
    if (!*start) return edge_not_observed(std::move(outcome), check.from);
    const EdgeMatch& from = **start;
    // The end edge may show in the same sample as the start edge.
    auto finish = find_edge_occurrence(context.pins, context.edges, check.to, from.edge.t_us);
    if (!finish) return err(std::move(finish.error()));
    outcome.keys.rendered("from", edge_json(context, check.from, from));
    if (!*finish) return edge_not_observed(std::move(outcome), check.to, " after the start edge");
    const EdgeMatch& to = **finish;

    const std::uint64_t t1 = from.edge.t_us, t1p = from.edge.t_prev_us;
    const std::uint64_t t2 = to.edge.t_us, t2p = to.edge.t_prev_us;
    const std::uint64_t measured = base::sat_sub(t2, t1);
    const std::uint64_t lower = base::sat_sub(t2p, t1);
    const std::uint64_t upper = base::sat_sub(t2, t1p);
    const std::uint64_t min = check.min_us.value_or(0);
    const std::uint64_t max = check.max_us.value_or(base::kU64Max);
    // When the end edge's interval begins before the start edge's sample (both first show in
    // one sample) the end edge may have come first: the delay lies in (-interval, interval),
    // and a negative delay meets no limit, so such a delay never passes. The reported bounds
    // stay the non-negative ones.
    const bool order_unknown = t2p < t1;
    // Across the pause between two captures the delay is not measured at all: neither bound holds.
    if (context.edges.breaks().between(t1p, t2))
        outcome.status = CheckStatus::Inconclusive;
    else if (lower > max || upper < min)
        outcome.status = CheckStatus::Fail;
    else if (order_unknown || lower < min || upper > max)
        outcome.status = CheckStatus::Inconclusive;
    else
        outcome.status = CheckStatus::Pass;

    outcome.keys.rendered("bounds_us", render_u64_pair(lower, upper))
        .rendered("limits_us", limits_json(check.min_us, check.max_us))
        .u64("measured_us", measured)
        .rendered("to", edge_json(context, check.to, to));
    if (check.min_us && measured < *check.min_us)
        outcome.keys.i64("outside_limit_by_us", clamp_to_i64(static_cast<__int128>(measured) - *check.min_us));
    else if (check.max_us && measured > *check.max_us)
        outcome.keys.i64("outside_limit_by_us", clamp_to_i64(static_cast<__int128>(measured) - *check.max_us));
    else
        outcome.keys.null("outside_limit_by_us");
    return outcome;
}

}  // namespace qv::analysis
