// The limits of a timing-check request, checked after the whole request was read and again
// before the checks run. Only the first broken rule is told.

#include "analysis/timing_check.h"

#include "base/unicode_text.h"

namespace qv::analysis {
namespace {

constexpr std::size_t kMaxChecks = 64;
constexpr std::size_t kMaxIdBytes = 64;
constexpr std::uint64_t kMaxOccurrence = 10000;
constexpr std::size_t kMinOrderEdges = 2, kMaxOrderEdges = 32;
constexpr std::size_t kMaxQuietSignals = 64;

using Refusal = std::optional<AnalysisError>;
using K = AnalysisErrorKind;

Refusal occurrence_in_range(const EdgeRef& ref) {
    // Occurrences count from 1, so 0 is refused here along with anything above 10000. This refusal
    // carries no check id.
    if (ref.occurrence == 0 || ref.occurrence > kMaxOccurrence) return AnalysisError(K::OccurrenceRange);
    return std::nullopt;
}

bool max_below_min(const std::optional<std::uint64_t>& min, const std::optional<std::uint64_t>& max) {
    // An absent limit cannot conflict, and equal limits pass: 5 and 5 asks for exactly 5.
    return min && max && *max < *min;
}

Refusal limits_of(const DelayCheck& c) {
    // The test is for presence, not value, so a min_us of 0 alone is enough.
    if (!c.min_us && !c.max_us) return AnalysisError(K::DelayNeedsLimit, c.id);
    if (max_below_min(c.min_us, c.max_us)) return AnalysisError(K::DelayMaxBelowMin, c.id);
    if (auto refused = occurrence_in_range(c.from)) return refused;
    return occurrence_in_range(c.to);
}

Refusal limits_of(const OrderCheck& c) {
    if (c.sequence.size() < kMinOrderEdges || c.sequence.size() > kMaxOrderEdges)
        return AnalysisError(K::OrderEdgeCount, c.id);
    // The length was checked first, so this loop runs over at most 32 edges.
    for (const EdgeRef& ref : c.sequence)
        if (auto refused = occurrence_in_range(ref)) return refused;
    return std::nullopt;
}

Refusal limits_of(const QuietBeforeCheck& c) {
    if (c.signals.empty() || c.signals.size() > kMaxQuietSignals) return AnalysisError(K::QuietBeforeSignalCount, c.id);
    return occurrence_in_range(c.reference);
}

// Pulse-width and period checks share their limits and window rules.
template <typename Which>
Refusal interval_limits(const IntervalCheck<Which>& c) {
    if (!c.min_us && !c.max_us) return AnalysisError(K::IntervalNeedsLimit, c.id);
    if (max_below_min(c.min_us, c.max_us)) return AnalysisError(K::IntervalMaxBelowMin, c.id);
    // The order matters only when both ends are given; a window that starts and ends at the same
    // time passes.
    if (c.t_start_us && c.t_end_us && *c.t_end_us < *c.t_start_us) return AnalysisError(K::IntervalWindowOrder, c.id);
    return std::nullopt;
}

Refusal limits_of(const PulseWidthCheck& c) { return interval_limits(c); }

Refusal limits_of(const PeriodCheck& c) {
    // Tested before the shared limits, so a period check with Any and no limits is told about its
    // edge kind.
    if (c.which == EdgeKind::Any) return AnalysisError(K::PeriodEdgeKind, c.id);
    return interval_limits(c);
}

bool id_acceptable(const std::string& id) {
    // The size is counted in bytes of the untrimmed id, surrounding spaces included; trimming
    // serves only to refuse an id that is blank.
    return id.size() <= kMaxIdBytes && !base::trim_unicode_space(id).empty();
}

}  // namespace

std::optional<AnalysisError> validate_timing_checks(const std::vector<TimingCheck>& checks) {
    if (checks.empty() || checks.size() > kMaxChecks) return AnalysisError(K::CheckCount);
    // Each check is finished before the next begins, so a bad limit in the first is reported ahead
    // of a bad id in the second.
    for (const TimingCheck& check : checks) {
        if (!id_acceptable(check_id(check))) return AnalysisError(K::CheckId);
        // The overload is picked by the check's type, so a new kind in the variant needs its own
        // limits_of to compile.
        if (auto refused = std::visit([](const auto& c) { return limits_of(c); }, check)) return refused;
    }
    return std::nullopt;
}

}  // namespace qv::analysis
