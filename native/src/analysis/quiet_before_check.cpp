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
    if (!*reference) return edge_not_observed(std::move(outcome), check.reference);
    const EdgeMatch r = **reference;
    std::vector<std::size_t> pins;
    for (const SignalRef& signal : check.signals) {
        auto pin = resolve_signal_ref(context.pins, signal);
        if (!pin) return err(std::move(pin.error()));
        pins.push_back(*pin);
    }
    // One pass over the samples up to the reference's sample serves every listed signal; the
    // entries are listed signal by signal, each signal's oldest first.
    bool definite_change = false, shared_change = false;
    std::vector<std::vector<std::string>> listed(pins.size());
    const Samples samples = context.edges.samples();
    for (std::size_t k = 1; k < samples.size() && samples[k].time_us <= r.edge.t_us; ++k) {
        for (std::size_t i = 0; i < pins.size(); ++i) {
            const std::uint8_t before = level_at(samples[k - 1], pins[i]), after = level_at(samples[k], pins[i]);
            if (before == after) continue;
            // The reference edge itself is no change before it.
            if (pins[i] == r.pin && samples[k].time_us == r.edge.t_us) continue;
            const bool definitely_before = samples[k].time_us <= r.edge.t_prev_us;
            (definitely_before ? definite_change : shared_change) = true;
            if (listed[i].size() < kMaxListedEdges)
                listed[i].push_back(ReportObject()
                                        .boolean("definitely_before_reference", definitely_before)
                                        .text("signal", context.pins[pins[i]].display_name())
                                        .u64("t_prev_us", samples[k - 1].time_us)
                                        .u64("t_us", samples[k].time_us)
                                        .render());
        }
    }
    std::vector<std::string> entries;
    for (auto& signal_entries : listed)
        for (auto& entry : signal_entries)
            if (entries.size() < kMaxListedEdges) entries.push_back(std::move(entry));

    std::string reference_json;
    auto writer = base::json::JsonWriter::into(reference_json, base::json::JsonStyle::Compact);
    write_edge_ref_json(writer, context.pins, check.reference.occurrence, check.reference.edge, r);
    outcome.status = definite_change ? CheckStatus::Fail : shared_change ? CheckStatus::Inconclusive : CheckStatus::Pass;
    outcome.keys.rendered("edges_before_reference", render_array(entries)).rendered("reference", reference_json);
    return outcome;
}

}  // namespace qv::analysis
