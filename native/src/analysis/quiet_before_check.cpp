// Quiet before: the listed signals must not change between the first retained sample and the
// reference edge's sample. A change in that very sample may have come after the reference.

#include "analysis/check_evaluation.h"

namespace qv::analysis {
namespace {

constexpr std::size_t kMaxListedEdges = 16;

}  // namespace

Evaluation evaluate_check(const QuietBeforeCheck& check, CheckContext& context) {
    CheckOutcome outcome;
    auto reference = find_edge_occurrence(context.pins, context.edges, check.reference, 0);
    if (!reference) return err(std::move(reference.error()));
    if (!*reference) {
        outcome.status = CheckStatus::NotFound;
        outcome.keys.text("detail", describe_edge_ref(check.reference) + " was not observed");
        return outcome;
    }
    const EdgeMatch r = **reference;
    CheckStatus state = CheckStatus::Pass;
    std::vector<std::string> listed;
    for (const SignalRef& signal : check.signals) {
        auto pin = resolve_signal_ref(context.pins, signal);
        if (!pin) return err(std::move(pin.error()));
        const bool own_signal = *pin == r.pin;
        for (const SignalEdge& edge : context.edges.edges_of(*pin)) {
            // The reference edge itself is no change before it.
            if (edge.t_us > r.edge.t_us || (own_signal && edge.t_us == r.edge.t_us)) break;
            const bool definitely_before = edge.t_us <= r.edge.t_prev_us;
            if (definitely_before)
                state = CheckStatus::Fail;
            else if (state != CheckStatus::Fail)
                state = CheckStatus::Inconclusive;
            if (listed.size() < kMaxListedEdges)
                listed.push_back(ReportObject()
                                     .boolean("definitely_before_reference", definitely_before)
                                     .text("signal", context.pins[*pin].display_name())
                                     .u64("t_prev_us", edge.t_prev_us)
                                     .u64("t_us", edge.t_us)
                                     .render());
        }
    }
    std::string reference_json;
    auto writer = base::json::JsonWriter::into(reference_json, base::json::JsonStyle::Compact);
    write_edge_ref_json(writer, context.pins, check.reference.occurrence, check.reference.edge, r);
    outcome.status = state;
    outcome.keys.rendered("edges_before_reference", render_array(listed)).rendered("reference", reference_json);
    return outcome;
}

}  // namespace qv::analysis
