/*
 * Collects the change times of several lists as ascending runs in one buffer, then merges
 * neighbouring runs, pass by pass, until at most one is left.
 */
#include "capture/distinct_runs.h"

#include "capture/change_word.h"

#include <algorithm>

namespace qv::capture {

void append_distinct_times(std::span<const std::uint64_t> words, std::vector<std::uint64_t>& out) {
    const std::size_t begin = out.size();
    for (const std::uint64_t w : words) {
        const std::uint64_t t = capture::change_word_time(w);
        // Comparing with begin keeps runs separate: times 5, 5, 9 added after a run ending in 5
        // still give 5, 9.
        if (out.size() == begin || out.back() != t) out.push_back(t);
    }
}

void merge_distinct_runs(std::vector<std::uint64_t>& from, std::vector<std::size_t>& ends, std::vector<std::uint64_t>& to) {
    while (ends.size() > 1) {
        to.resize(from.size());
        std::size_t written = 0, kept = 0, begin = 0;
        for (std::size_t r = 0; r < ends.size(); r += 2) {
            const auto first = from.begin() + static_cast<std::ptrdiff_t>(begin);
            const auto middle = from.begin() + static_cast<std::ptrdiff_t>(ends[r]);
            const auto last = from.begin() + static_cast<std::ptrdiff_t>(r + 1 < ends.size() ? ends[r + 1] : ends[r]);
            // Both runs hold each time once, so their union does too.
            const auto out = std::set_union(first, middle, middle, last, to.begin() + static_cast<std::ptrdiff_t>(written));
            written = static_cast<std::size_t>(out - to.begin());
            // Overwrites ends while the loop still reads it: kept never passes r, and this pair's
            // ends were read above.
            ends[kept++] = written;
            begin = static_cast<std::size_t>(last - from.begin());
        }
        ends.resize(kept);
        to.resize(written);
        from.swap(to);
    }
}

}  // namespace qv::capture
