/*
 * Gives each AnalysisErrorKind its stable code and the sentence agents read, as one constant table
 * that error_entries hands to the generic error code. A row's {detail} marks where the text
 * carried by an individual error belongs; rows without it are complete sentences.
 */
#include "analysis/analysis_error.h"

#include "base/error_table.h"

namespace qv::analysis {

// "{detail}" is a pin index, a signal name or a check id, exactly as the agent gave it.
using K = AnalysisErrorKind;
// The rows follow the declaration order of the enumerators, one row for each. The limits are plain
// text here: the 64 signals and the 10000 edges repeat constants that edge_query.cpp enforces, so
// a changed limit has to be changed in both places.
constexpr base::ErrorEntry<K> kEntries[] = {
    {K::PinIndexOutOfRange, "pin_index_out_of_range", "pin_index {detail} is out of range"},
    {K::SignalNotInModel, "signal_not_in_model", "signal {detail} is not in the loaded model"},
    {K::EdgeQuerySignalCount, "signal_count", "signals must name 1 through 64 signals by name or pin_index"},
    {K::EdgeQueryLimit, "edge_limit", "limit must be 1 through 10000"},
    {K::EdgeQueryWindowOrder, "window_order", "t_end_us must not be earlier than t_start_us"},
    {K::CheckCount, "check_count", "checks must contain 1 through 64 entries"},
    {K::CheckId, "check_id", "every check needs an id of 1 through 64 characters"},
    {K::DelayNeedsLimit, "delay_needs_limit", "delay check {detail} needs min_us, max_us or both"},
    {K::DelayMaxBelowMin, "delay_max_below_min", "delay check {detail} has max_us below min_us"},
    {K::OccurrenceRange, "occurrence_range", "occurrence must be 1 through 10000"},
    {K::OrderEdgeCount, "order_edge_count", "order check {detail} needs 2 through 32 edges"},
    {K::QuietBeforeSignalCount, "quiet_before_signal_count", "quiet_before check {detail} needs 1 through 64 signals"},
    {K::PeriodEdgeKind, "period_edge_kind", "period check {detail} needs edge rising or falling"},
    {K::IntervalNeedsLimit, "interval_needs_limit", "check {detail} needs min_us, max_us or both"},
    {K::IntervalMaxBelowMin, "interval_max_below_min", "check {detail} has max_us below min_us"},
    {K::IntervalWindowOrder, "interval_window_order", "check {detail} has t_end_us before t_start_us"},
};
// The argument is unnamed because only its type matters: it selects this overload for
// AnalysisErrorKind, and any value of the enum gives the same table.
std::span<const base::ErrorEntry<K>> error_entries(K) { return base::ordered_entries(kEntries); }

}  // namespace qv::analysis
