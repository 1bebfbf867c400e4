#include "waveform/view_queries.h"

#include "capture/change_word.h"
#include "capture/bus_timeline.h"
#include "capture/distinct_runs.h"
#include "waveform/text_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace qv::waveform {
namespace {

using capture::change_word_drive;
using capture::change_word_level;
using capture::change_word_time;

// Number of words with time < t, and with time ≤ t.
std::size_t count_before(std::span<const std::uint64_t> w, std::uint64_t t) {
    return static_cast<std::size_t>(std::partition_point(w.begin(), w.end(),
                                                         [t](std::uint64_t x) { return change_word_time(x) < t; }) -
                                    w.begin());
}

std::size_t count_through(std::span<const std::uint64_t> w, std::uint64_t t) {
    return static_cast<std::size_t>(std::partition_point(w.begin(), w.end(),
                                                         [t](std::uint64_t x) { return change_word_time(x) <= t; }) -
                                    w.begin());
}

// Number of words with time ≤ t, given that the first `from` of them are: gallops on from there,
// so walking a list by ascending times costs the log of each step, not of the list.
std::size_t count_through_from(std::span<const std::uint64_t> w, std::size_t from, std::uint64_t t) {
    std::size_t step = 1;
    while (step <= w.size() - from && change_word_time(w[from + step - 1]) <= t) {
        from += step;
        step *= 2;
    }
    return from + count_through(w.subspan(from, std::min(step, w.size() - from)), t);
}

constexpr std::uint8_t driven_level_of(std::uint8_t drive_state) {
    constexpr std::uint8_t kByState[4] = {kNoDrivenLevel, 0, 1, 2};
    return kByState[drive_state & 3];
}

TracePoint point_of(std::uint64_t word, std::uint64_t time) {
    return {time, driven_level_of(change_word_drive(word)), change_word_level(word)};
}

// States a bucket looks for: every captured level and every driven state but "no driver data".
constexpr std::uint8_t kLookedForStates = 0xEF;

// Below this many words a chunk is read word by word: cheaper than walking the index.
constexpr std::size_t kIndexedChunkWords = 256;

// The first word of each level and driven state in w[begin, end), read word by word.
capture::ChangeIndex::FirstWords first_words_by_scan(std::span<const std::uint64_t> w, std::size_t begin,
                                                     std::size_t end) {
    capture::ChangeIndex::FirstWords found;
    found.fill(capture::ChangeIndex::kNone);
    unsigned wanted = kLookedForStates;
    for (std::size_t i = begin; i < end && wanted; ++i) {
        unsigned hits = capture::state_bits_of(w[i]) & wanted;
        wanted &= ~hits;
        for (; hits; hits &= hits - 1) found[static_cast<std::size_t>(std::countr_zero(hits))] = i;
    }
    return found;
}

// The first and last word of a chunk and the first word of each level and driven state in it.
void append_chunk(std::span<const std::uint64_t> w, const capture::ChangeIndex* index, std::size_t begin,
                  std::size_t end, std::vector<TracePoint>& out) {
    const auto firsts = index && end - begin >= kIndexedChunkWords
                            ? index->first_words(w, begin, end, kLookedForStates)
                            : first_words_by_scan(w, begin, end);
    std::array<std::size_t, 10> picks{};
    std::size_t n = 0;
    picks[n++] = begin;
    picks[n++] = end - 1;
    for (const std::size_t at : firsts)
        if (at != capture::ChangeIndex::kNone) picks[n++] = at;
    // At most nine picks: an insertion sort, dropping repeats as it goes.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = picks[i];
        std::size_t j = kept;
        while (j > 0 && picks[j - 1] > at) --j;
        if (j > 0 && picks[j - 1] == at) continue;
        std::copy_backward(picks.begin() + static_cast<std::ptrdiff_t>(j), picks.begin() + static_cast<std::ptrdiff_t>(kept),
                           picks.begin() + static_cast<std::ptrdiff_t>(kept + 1));
        picks[j] = at;
        ++kept;
    }
    for (std::size_t i = 0; i < kept; ++i) out.push_back(point_of(w[picks[i]], change_word_time(w[picks[i]])));
}

// The distinct times of a and b and of every word of the runs, ascending. Each run is already in
// time order, so the runs are merged pairwise (log of their number passes over the times)
// instead of sorting all of them together. The two work buffers stay with the UI thread, which
// runs every query: a whole-recording Bus would otherwise map and fault in megabytes each frame.
// The answer lives in one of them, until the next call.
template <typename RunOf>
std::span<const std::uint64_t> distinct_times_in(std::size_t run_count, RunOf run_of, std::uint64_t a, std::uint64_t b) {
    thread_local std::vector<std::uint64_t> from, to;
    std::vector<std::size_t> ends;  // where each run ends in `from`
    from.clear();
    from.push_back(a);
    if (b != a) from.push_back(b);
    ends.push_back(from.size());
    for (std::size_t r = 0; r < run_count; ++r) {
        const std::span<const std::uint64_t> words = run_of(r);
        if (words.empty()) continue;
        capture::append_distinct_times(words, from);
        ends.push_back(from.size());
    }
    capture::merge_distinct_runs(from, ends, to);
    return from;
}

std::uint64_t whole_part(double t) {
    if (!(t > 0.0)) return 0;
    if (t >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(std::floor(t));
}

}  // namespace

std::vector<std::vector<TracePoint>> visible_pin_changes(std::span<const model::CaptureSegment> segments,
                                                         std::uint64_t window_start_us, std::uint64_t window_end_us,
                                                         std::span<const std::uint64_t> w, std::uint64_t budget,
                                                         const capture::ChangeIndex* index) {
    std::vector<std::vector<TracePoint>> lists;
    if (w.empty()) return lists;
    if (index && !index->covers(w)) index = nullptr;
    for (const auto& segment : segments) {
        const std::uint64_t a = std::max(segment.start_us, window_start_us);
        const std::uint64_t b = std::min(segment.end_us, window_end_us);
        if (b < a) continue;
        const std::size_t first = count_before(w, segment.start_us);
        const std::size_t opening = count_before(w, a);
        const std::size_t before = opening > 0 ? opening - 1 : 0;
        const std::size_t hi = count_through(w, b);
        const std::size_t lo = std::max(before, first);
        if (lo >= hi) continue;

        const std::uint64_t count = hi - lo;
        const std::uint64_t buckets = std::max<std::uint64_t>(budget > 0 ? budget - 1 : 0, 1);
        const std::uint64_t chunk = std::max<std::uint64_t>((count + buckets - 1) / buckets, 1);
        std::vector<TracePoint> points;
        points.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, buckets * 9) + 1));
        for (std::size_t start = lo; start < hi;) {
            const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(hi, start + chunk));
            append_chunk(w, index, start, end, points);
            start = end;
        }
        if (points.front().time_us < a) points.front().time_us = a;
        const std::uint64_t in_force = w[hi - 1];
        if (points.back().time_us == b)
            points.back() = point_of(in_force, b);
        else if (points.back().time_us < b)
            points.push_back(point_of(in_force, b));
        lists.push_back(std::move(points));
    }
    return lists;
}

std::vector<std::vector<BusValuePoint>> visible_window_times(std::span<const model::CaptureSegment> segments,
                                                             std::uint64_t window_start_us, std::uint64_t window_end_us,
                                                             std::span<const std::optional<std::size_t>> members,
                                                             std::span<const std::vector<std::uint64_t>> store,
                                                             std::uint64_t budget, const capture::BusTimeline* timeline) {
    if (timeline && !timeline->covers(members, store)) timeline = nullptr;
    auto list_of = [&](const std::optional<std::size_t>& member) -> std::span<const std::uint64_t> {
        if (!member || *member >= store.size()) return {};
        return store[*member];
    };
    std::vector<std::vector<BusValuePoint>> lists;
    std::vector<std::uint8_t> levels(members.size());
    for (const auto& segment : segments) {
        const std::uint64_t a = std::max(segment.start_us, window_start_us);
        const std::uint64_t b = std::min(segment.end_us, window_end_us);
        if (b < a) continue;

        const std::uint64_t m = std::max<std::uint64_t>(budget, 2);
        std::vector<std::uint64_t> times;
        if (timeline) {
            // The distinct times in [a, b] are a, the timeline's run between them and b, each
            // once: counted and picked by position.
            const auto all = timeline->times();
            const auto lo = static_cast<std::size_t>(std::lower_bound(all.begin(), all.end(), a) - all.begin());
            const auto hi = static_cast<std::size_t>(std::upper_bound(all.begin() + static_cast<std::ptrdiff_t>(lo), all.end(), b) - all.begin());
            const bool a_extra = lo == hi || all[lo] != a;
            const bool b_extra = b != a && (lo == hi || all[hi - 1] != b);
            const std::uint64_t k = (hi - lo) + a_extra + b_extra;
            auto time_at = [&](std::uint64_t i) -> std::uint64_t {
                if (a_extra && i == 0) return a;
                if (b_extra && i == k - 1) return b;
                return all[lo + static_cast<std::size_t>(i) - a_extra];
            };
            const std::uint64_t picks = std::min(k, m);
            times.reserve(static_cast<std::size_t>(picks));
            for (std::uint64_t j = 0; j < picks; ++j) {
                const std::uint64_t at = k > m ? static_cast<std::uint64_t>(static_cast<unsigned __int128>(k - 1) * j / (m - 1)) : j;
                if (times.empty() || times.back() != time_at(at)) times.push_back(time_at(at));
            }
        } else {
            const std::span<const std::uint64_t> all = distinct_times_in(members.size(), [&](std::size_t i) {
                const auto w = list_of(members[i]);
                return w.subspan(count_before(w, a), count_through(w, b) - count_before(w, a));
            }, a, b);
            if (all.size() > m) {
                const std::uint64_t k = all.size();
                times.reserve(static_cast<std::size_t>(m));
                for (std::uint64_t j = 0; j < m; ++j) {
                    const auto at = static_cast<std::size_t>(static_cast<unsigned __int128>(k - 1) * j / (m - 1));
                    if (times.empty() || times.back() != all[at]) times.push_back(all[at]);
                }
            } else {
                times.assign(all.begin(), all.end());
            }
        }

        // The kept times ascend, so each member's last change at or before t only moves on:
        // its search starts where the previous one ended.
        std::vector<std::size_t> segment_first(members.size()), through(members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            const auto w = list_of(members[i]);
            segment_first[i] = count_before(w, segment.start_us);
            through[i] = 0;
        }
        std::vector<BusValuePoint> points;
        points.reserve(times.size());
        for (const std::uint64_t t : times) {
            for (std::size_t i = 0; i < members.size(); ++i) {
                const auto w = list_of(members[i]);
                levels[i] = 3;
                if (w.empty()) continue;
                through[i] = count_through_from(w, through[i], t);
                const std::size_t f = through[i];
                if (segment_first[i] < f) levels[i] = change_word_level(w[f - 1]);
            }
            points.push_back({t, hex_nibble_text(levels)});
        }
        lists.push_back(std::move(points));
    }
    return lists;
}

std::uint64_t pin_point_budget(double plot_width) {
    const double budget = plot_width * 1.5;
    return std::max<std::uint64_t>(whole_part(budget), 2);
}

std::uint64_t bus_point_budget(std::uint64_t pin_budget, std::size_t member_count) {
    const std::uint64_t per_member = 200'000 / std::max<std::uint64_t>(member_count, 1);
    return std::min({std::max<std::uint64_t>(per_member, 64), pin_budget, std::uint64_t{2'048}});
}

QueryWindow query_window(double view_start_us, double window_us, std::optional<std::uint64_t> capture_end_us) {
    QueryWindow q;
    q.start_us = whole_part(view_start_us);
    q.end_us = std::min(whole_part(view_start_us + window_us), capture_end_us.value_or(0));
    return q;
}

}  // namespace qv::waveform
