/*
 * Measures the intervals between a start and an end edge of one signal and judges each against
 * optional limits. An edge is known only to lie between two samples, so each interval has a
 * shortest and a longest possible length, and it passes or fails only if both lead to the same
 * verdict. One pass over the edges keeps at most one interval open, then the counts decide the
 * overall status.
 */
#include "analysis/interval_measure.h"

#include "base/saturating.h"

namespace qv::analysis {
namespace {

// Bounds the detail list in the report; the counts still cover every interval.
constexpr std::size_t kMaxFlagged = 8;
constexpr std::string_view kNoInterval = "no complete interval was observed in the window";

bool defined_level(std::uint8_t level) { return level == model::kLevelLow || level == model::kLevelHigh; }

// The start edge lies between the sample at t_prev_us and the one at t_us; both are kept to work
// out the bounds later.
struct OpenInterval {
    std::uint64_t t_us = 0;
    std::uint64_t t_prev_us = 0;
    bool undefined_level_seen = false;  // a "z" or "x" after the start edge
};

}  // namespace

Evaluation measure_complete_intervals(std::span<const model::Pin> pins, SignalEdgeSource& edges,
                                      const IntervalMeasure& request) {
    auto pin = resolve_signal_ref(pins, request.signal);
    if (!pin) return err(std::move(pin.error()));
    // A missing limit becomes the end of the number range, which no length can break, so the
    // comparisons need no special case.
    const std::uint64_t min = request.min_us.value_or(0);
    const std::uint64_t max = request.max_us.value_or(base::kU64Max);

    std::uint64_t counts[3] = {0, 0, 0};  // pass, fail, inconclusive
    std::uint64_t shortest = 0, longest = 0, measured_count = 0;
    // Wide enough that adding up 64-bit lengths cannot overflow.
    unsigned __int128 sum = 0;
    std::vector<std::string> flagged;
    std::optional<OpenInterval> open;

    for (const SignalEdge& edge : edges.edges_of(*pin)) {
        // A complete interval has both edges wholly inside the window.
        if (request.t_start_us && edge.t_prev_us < *request.t_start_us) continue;
        // Stopping here relies on the edges coming in time order.
        if (request.t_end_us && edge.t_us > *request.t_end_us) break;
        const bool undefined = !defined_level(edge.from) || !defined_level(edge.to);
        if (open) {
            open->undefined_level_seen = open->undefined_level_seen || undefined;
            if (edge_kind_matches(request.end_edge, edge.from, edge.to)) {
                // Example: a start edge between samples 100 and 110 and an end edge between 150
                // and 160 give measured 50, lower 40 and upper 60. A minimum of 65 fails, as even
                // 60 is too short; a minimum of 45 is inconclusive, as 40 would break it and 60
                // would not.
                const std::uint64_t measured = base::sat_sub(edge.t_us, open->t_us);
                const std::uint64_t lower = base::sat_sub(edge.t_prev_us, open->t_us);
                const std::uint64_t upper = base::sat_sub(edge.t_us, open->t_prev_us);
                // An interval across the pause between two captures was not measured: it is
                // inconclusive and adds nothing to the measured lengths.
                const bool across_gap = edges.breaks().between(open->t_prev_us, edge.t_us);
                CheckStatus status = CheckStatus::Pass;
                if (open->undefined_level_seen || across_gap)
                    status = CheckStatus::Inconclusive;
                else if (upper < min || lower > max)
                    status = CheckStatus::Fail;
                else if (lower < min || upper > max)
                    status = CheckStatus::Inconclusive;
                // An interval that saw z or x is inconclusive too, but its length still counts
                // here.
                if (!across_gap) {
                    shortest = measured_count == 0 ? measured : std::min(shortest, measured);
                    longest = measured_count == 0 ? measured : std::max(longest, measured);
                    sum += measured;
                    ++measured_count;
                }
                ++counts[status == CheckStatus::Pass ? 0 : status == CheckStatus::Fail ? 1 : 2];
                if (status != CheckStatus::Pass && flagged.size() < kMaxFlagged) {
                    ReportObject entry;
                    if (across_gap) entry.boolean("across_capture_gap", true);
                    flagged.push_back(entry.rendered("bounds_us", render_u64_pair(lower, upper))
                                          .u64("end_t_us", edge.t_us)
                                          .u64("measured_us", measured)
                                          .u64("start_t_us", open->t_us)
                                          .text("status", check_status_name(status))
                                          .render());
                }
                // Must be cleared before the start test below, or the closing edge of a period
                // could not open the next one.
                open.reset();
            }
        }
        // For a period the edge that closes one interval opens the next.
        if (!open && edge_kind_matches(request.start_edge, edge.from, edge.to))
            open = OpenInterval{edge.t_us, edge.t_prev_us, false};
    }

    const std::uint64_t intervals = counts[0] + counts[1] + counts[2];
    CheckOutcome outcome;
    // One failed interval outweighs any number of inconclusive ones, and one inconclusive interval
    // outweighs all passes.
    if (counts[1] > 0)
        outcome.status = CheckStatus::Fail;
    else if (counts[2] > 0)
        outcome.status = CheckStatus::Inconclusive;
    else
        outcome.status = intervals > 0 ? CheckStatus::Pass : CheckStatus::NotFound;

    ReportObject& keys = outcome.keys;
    if (intervals > 0)
        keys.null("detail");
    else
        keys.text("detail", kNoInterval);
    keys.u64("fail", counts[1])
        .rendered("flagged", render_array(flagged))
        .u64("inconclusive", counts[2])
        .u64("intervals", intervals)
        .rendered("limits_us", limits_json(request.min_us, request.max_us))
        .text("measure", request.measure);
    // Can be zero although intervals were counted, when each of them crossed a capture gap; the
    // test also keeps the mean from dividing by zero.
    if (measured_count > 0) {
        const double mean = static_cast<double>(sum) / static_cast<double>(measured_count);
        keys.rendered("measured_us", ReportObject()
                                         .u64("max", longest)
                                         .rendered("mean", one_decimal_number(mean))
                                         .u64("min", shortest)
                                         .render());
    } else {
        keys.null("measured_us");
    }
    keys.u64("pass", counts[0])
        .u64("pin_index", *pin)
        .text("signal", pins[*pin].display_name())
        .rendered("window_us", ReportObject().optional_u64("end", request.t_end_us).optional_u64("start", request.t_start_us).render());
    return outcome;
}

}  // namespace qv::analysis
