#include "capture/bus_timeline.h"

#include "capture/change_word.h"
#include "capture/distinct_runs.h"

#include <algorithm>

namespace qv::capture {
namespace {

using capture::change_word_time;

std::span<const std::uint64_t> list_of(std::span<const std::vector<std::uint64_t>> store,
                                       const std::optional<std::size_t>& member) {
    if (!member || *member >= store.size()) return {};
    return store[*member];
}

// Merges runs of ascending, distinct times laid end to end in `from` into one.
void merge_runs(std::vector<std::uint64_t>& from, std::vector<std::size_t> ends) {
    std::vector<std::uint64_t> to;
    merge_distinct_runs(from, ends, to);
}

// Merges the ascending, distinct times of `run` into the ascending, distinct `times`. New words
// usually lie at or past the end, so only the tail from the first new time on is rewritten.
void merge_into(std::vector<std::uint64_t>& times, std::span<const std::uint64_t> run) {
    if (run.empty()) return;
    if (times.empty()) {
        times.assign(run.begin(), run.end());
        return;
    }
    const auto from = std::lower_bound(times.begin(), times.end(), run.front());
    std::vector<std::uint64_t> buffer;
    std::set_union(from, times.end(), run.begin(), run.end(), std::back_inserter(buffer));
    times.erase(from, times.end());
    times.insert(times.end(), buffer.begin(), buffer.end());
}

}  // namespace

bool BusTimeline::covers(std::span<const std::optional<std::size_t>> members,
                         std::span<const std::vector<std::uint64_t>> store) const {
    if (!std::equal(members.begin(), members.end(), members_.begin(), members_.end())) return false;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto w = list_of(store, members[i]);
        const Seen& seen = seen_[i];
        if (w.size() != seen.size) return false;
        if (!w.empty() && (w.front() != seen.first || w.back() != seen.last)) return false;
    }
    return true;
}

void BusTimeline::rebuild(std::span<const std::optional<std::size_t>> members,
                          std::span<const std::vector<std::uint64_t>> store) {
    members_.assign(members.begin(), members.end());
    seen_.assign(members.size(), Seen{});
    times_.clear();
    refresh(members, store);
}

void BusTimeline::refresh(std::span<const std::optional<std::size_t>> members,
                          std::span<const std::vector<std::uint64_t>> store) {
    if (!std::equal(members.begin(), members.end(), members_.begin(), members_.end())) return rebuild(members, store);
    // First pass: every list must have only grown since it was last seen.
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto w = list_of(store, members[i]);
        const Seen& seen = seen_[i];
        if (seen.size == 0) continue;
        if (w.size() < seen.size || w.front() != seen.first || w[seen.size - 1] != seen.last)
            return rebuild(members, store);
    }
    // The new words of all members, merged together first, then into the timeline at once.
    std::vector<std::uint64_t> runs;
    std::vector<std::size_t> ends;
    for (std::size_t i = 0; i < members.size(); ++i) {
        const auto w = list_of(store, members[i]);
        Seen& seen = seen_[i];
        if (w.size() == seen.size) continue;
        append_distinct_times(w.subspan(seen.size), runs);
        ends.push_back(runs.size());
        seen = {w.size(), w.front(), w.back()};
    }
    if (ends.empty()) return;
    merge_runs(runs, std::move(ends));
    merge_into(times_, runs);
}

std::size_t BusTimeline::memory_bytes() const {
    return sizeof(*this) + times_.capacity() * sizeof(std::uint64_t) + members_.capacity() * sizeof(members_[0]) + seen_.capacity() * sizeof(Seen);
}

}  // namespace qv::capture
