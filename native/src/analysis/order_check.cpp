// Order: the sequence's edges, each found on its own, must occur in list order. A pair whose
// later edge shows first fails; a pair that first shows in one sample cannot be ordered.

#include "analysis/check_evaluation.h"

namespace qv::analysis {

// Each edge is searched for independently of the others, so the list order plays no part until the
// comparison below. The first edge that isn't found ends the check through edge_not_observed
// before any pair is compared. From then on found[i] belongs to check.sequence[i]. A sequence of
// one edge has no pair and passes.
Evaluation evaluate_check(const OrderCheck& check, CheckContext& context) {
    CheckOutcome outcome;
    std::vector<EdgeMatch> found;
    for (const EdgeRef& ref : check.sequence) {
        auto match = find_edge_occurrence(context.pins, context.edges, ref, 0);
        if (!match) return err(std::move(match.error()));
        if (!*match) return edge_not_observed(std::move(outcome), ref);
        found.push_back(**match);
    }
    std::vector<std::string> edges;
    for (std::size_t i = 0; i < found.size(); ++i) {
        std::string out;
        auto writer = base::json::JsonWriter::into(out, base::json::JsonStyle::Compact);
        write_edge_ref_json(writer, context.pins, check.sequence[i].occurrence, check.sequence[i].edge, found[i]);
        edges.push_back(std::move(out));
    }
    std::vector<std::string> violations;
    const auto violation = [&](std::size_t step, std::string detail) {
        violations.push_back(ReportObject().text("detail", detail).u64("step", step).render());
    };
    CheckStatus state = CheckStatus::Pass;
    for (std::size_t step = 1; step < found.size(); ++step) {
        const SignalEdge& previous = found[step - 1].edge;
        const SignalEdge& current = found[step].edge;
        // Times compare as sample intervals. With the previous edge seen between 100 and 200, a
        // current edge at 150 fails, one in 100 to 200 is inconclusive because 100 < 200, and one
        // in 200 to 300 passes.
        if (current.t_us < previous.t_us) {
            violation(step, describe_edge_ref(check.sequence[step]) + " was observed before " +
                                describe_edge_ref(check.sequence[step - 1]));
            state = CheckStatus::Fail;
        } else if (state != CheckStatus::Fail && current.t_prev_us < previous.t_us) {
            violation(step, "both edges fall inside the same sample interval; order cannot be resolved");
            // The branch's test on state keeps a later unresolved pair from weakening a Fail,
            // while a later Fail still replaces Inconclusive.
            state = CheckStatus::Inconclusive;
        }
    }
    outcome.status = state;
    outcome.keys.rendered("edges", render_array(edges)).rendered("violations", render_array(violations));
    return outcome;
}

}  // namespace qv::analysis
