#pragma once
// Change times gathered from several pins' lists: each list gives one run of ascending, distinct
// times, laid end to end in one buffer, and the runs are merged pairwise instead of sorted.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::capture {

// Appends the distinct times of change words (already in time order) to out.
void append_distinct_times(std::span<const std::uint64_t> words, std::vector<std::uint64_t>& out);

// Merges the runs of `from` (run r ends at ends[r]) pairwise, a log of their number passes, into
// one run of ascending, distinct times left in `from`. `to` is a work buffer the caller may keep.
void merge_distinct_runs(std::vector<std::uint64_t>& from, std::vector<std::size_t>& ends, std::vector<std::uint64_t>& to);

}  // namespace qv::capture
