/*
 * Turns one pin's levels into edges by comparing each sample with the one before it. Whole lists
 * come from derive_into, either directly or through SignalEdgeSource, which can keep them per pin.
 * The search for a single edge walks the samples itself but builds its result with the same
 * edge_between, so both paths describe an edge alike. CaptureBreaks holds the starts of later
 * captures, which mark edges that span a pause and keep such intervals out of the tally. The
 * search by time relies on sample times that do not decrease.
 */
#include "analysis/signal_edges.h"

#include <algorithm>

namespace qv::analysis {

std::uint8_t level_at(const model::HistorySample& sample, std::size_t pin) {
    return pin < sample.levels.size() ? sample.levels[pin] : model::kLevelUnknown;
}

std::optional<std::uint8_t> driver_at(const model::HistorySample& sample, std::size_t pin) {
    // Codes from kDriveNone upward count as no driver data, just like a pin beyond the list.
    if (pin >= sample.drives.size() || sample.drives[pin] >= model::kDriveNone) return std::nullopt;
    return sample.drives[pin];
}

std::string_view level_text(std::uint8_t level) {
    switch (level) {
        case model::kLevelLow: return "0";
        case model::kLevelHigh: return "1";
        case model::kLevelZ: return "z";
        default: return "x";
    }
}

namespace {

// About 128 MiB of kept edges; a toggling pin of a million-sample capture holds a million.
constexpr std::size_t kKeptEdgeBudget = std::size_t{1} << 22;

// The change between samples k - 1 and k.
SignalEdge edge_between(Samples samples, std::size_t k, std::size_t pin, const CaptureBreaks& breaks) {
    return SignalEdge{samples[k].time_us, samples[k - 1].time_us, driver_at(samples[k], pin), level_at(samples[k - 1], pin),
                      level_at(samples[k], pin), breaks.between(samples[k - 1].time_us, samples[k].time_us)};
}

void derive_into(Samples samples, std::size_t pin, const CaptureBreaks& breaks, std::vector<SignalEdge>& out) {
    out.clear();
    for (std::size_t k = 1; k < samples.size(); ++k) {
        // Unknown is compared like any other level, so a pin going from high to unknown yields an
        // edge.
        if (level_at(samples[k - 1], pin) == level_at(samples[k], pin)) continue;
        out.push_back(edge_between(samples, k, pin, breaks));
    }
}

}  // namespace

CaptureBreaks::CaptureBreaks(std::span<const model::CaptureSegment> segments) {
    // The first segment's start is left out because no pause comes before it.
    for (std::size_t i = 1; i < segments.size(); ++i) starts_.push_back(segments[i].start_us);
    std::sort(starts_.begin(), starts_.end());
}

bool CaptureBreaks::between(std::uint64_t from, std::uint64_t to) const {
    // With a start at 100, the step 90 to 100 crosses it but 100 to 110 does not, so a sample
    // taken exactly at a start belongs to the new capture.
    const auto first_after = std::upper_bound(starts_.begin(), starts_.end(), from);
    return first_after != starts_.end() && *first_after <= to;
}

IntervalTally sample_intervals(Samples samples, const CaptureBreaks& breaks) {
    IntervalTally tally;
    for (std::size_t k = 1; k < samples.size(); ++k)
        if (samples[k].time_us > samples[k - 1].time_us && !breaks.between(samples[k - 1].time_us, samples[k].time_us))
            tally.add(samples[k].time_us - samples[k - 1].time_us);
    return tally;
}

std::vector<SignalEdge> collect_signal_edges(Samples samples, std::size_t pin, const CaptureBreaks& breaks) {
    std::vector<SignalEdge> edges;
    derive_into(samples, pin, breaks, edges);
    return edges;
}

const std::vector<SignalEdge>& SignalEdgeSource::edges_of(std::size_t pin) {
    if (reuse_ == Reuse::KeepForRequest) {
        if (auto at = kept_.find(pin); at != kept_.end()) return at->second;
    }
    derive_into(samples_, pin, breaks_, scratch_);
    // A list that would push the total past the budget stays in scratch_, which the next
    // derivation overwrites; that pin is derived again on each request for it.
    if (reuse_ == Reuse::DeriveEachTime || kept_edges_ + scratch_.size() > kKeptEdgeBudget) return scratch_;
    kept_edges_ += scratch_.size();
    return kept_.emplace(pin, scratch_).first->second;
}

Result<std::optional<EdgeMatch>, AnalysisError> find_edge_occurrence(std::span<const model::Pin> pins,
                                                                     SignalEdgeSource& edges, const EdgeRef& ref,
                                                                     std::uint64_t floor_us) {
    auto pin = resolve_signal_ref(pins, ref.signal);
    if (!pin) return err(std::move(pin.error()));
    // The later limit wins: after_us 50 with floor_us 80 gives 80.
    const std::uint64_t bound = ref.after_us ? std::max(*ref.after_us, floor_us) : floor_us;
    // Occurrence 3 skips two matches and returns the third; 0 is treated like 1, which also keeps
    // the subtraction from wrapping.
    std::uint64_t to_skip = ref.occurrence == 0 ? 0 : ref.occurrence - 1;
    // An edge's t_us is its later sample's time, so the walk can start at the first sample at
    // or after the bound and stop at the wanted edge rather than derive the whole list.
    const Samples samples = edges.samples();
    const auto first = std::lower_bound(samples.begin(), samples.end(), bound,
                                        [](const model::HistorySample& s, std::uint64_t t) { return s.time_us < t; });
    // Sample 0 has no predecessor, hence the minimum of 1. With samples at 0, 10 and 20 and a
    // bound of 15, the walk starts by comparing 10 with 20, so an edge's t_prev_us may lie before
    // the bound.
    for (std::size_t k = std::max<std::size_t>(1, first - samples.begin()); k < samples.size(); ++k) {
        const std::uint8_t before = level_at(samples[k - 1], *pin), after = level_at(samples[k], *pin);
        if (before == after || !edge_kind_matches(ref.edge, before, after)) continue;
        if (to_skip-- > 0) continue;
        return std::optional<EdgeMatch>(EdgeMatch{*pin, edge_between(samples, k, *pin, edges.breaks())});
    }
    return std::optional<EdgeMatch>();
}

void write_edge_ref_json(base::json::JsonWriter& out, std::span<const model::Pin> pins, std::uint64_t occurrence,
                         EdgeKind kind, const EdgeMatch& match) {
    out.begin_object();
    if (match.edge.across_capture_gap) {
        out.key("across_capture_gap");
        out.bool_value(true);
    }
    out.key("edge");
    out.string_value(edge_kind_name(kind));
    out.key("occurrence");
    out.u64_value(occurrence);
    out.key("signal");
    // match.pin indexes pins unchecked, so pass the same pin list that find_edge_occurrence
    // resolved against.
    out.string_value(pins[match.pin].display_name());
    out.key("t_prev_us");
    out.u64_value(match.edge.t_prev_us);
    out.key("t_us");
    out.u64_value(match.edge.t_us);
    out.end_object();
}

}  // namespace qv::analysis
