// Time per frame of the waveform view's queries, next to the 16 ms budget of one frame.
//
// 1. visible_pin_changes for 40 rows whose change lists hold 10 M words each: once with the
//    whole recording in the window and once with a 10-division window of 1 % of it, at a plot
//    1,200 points wide.
// 2. One frame of a capture of 1 M samples × 256 pins (every pin toggling at random): the
//    rows' trace queries for the 40 rows on screen and one 16-member Bus row, whole recording.
//
// Each figure is given twice: reading every word of a bucket ("by word", as before the change
// index) and through the pins' change indexes ("indexed"), with the indexes' memory and the time
// to build them word by word as a live capture does. For the Bus row, "by word" merges every
// member word in the window and "indexed" picks its value times from the Bus's merged timeline
// (its memory and build time shown too); the Bus row's share is shown apart.
//
//   waveform_view_bench [frames]

#include "capture/change_index.h"
#include "capture/change_word.h"
#include "capture/waveform_history.h"
#include "capture/bus_timeline.h"
#include "waveform/view_queries.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace qv;

namespace {

constexpr double kFrameBudgetMs = 16.0;
constexpr std::size_t kRowsOnScreen = 40;

std::vector<std::uint64_t> toggling_list(std::uint64_t words, std::uint64_t spacing_us, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint64_t> list;
    list.reserve(words);
    for (std::uint64_t i = 0; i < words; ++i)
        list.push_back(capture::make_change_word(i * spacing_us, static_cast<std::uint8_t>(1 + (random() & 1)),
                                                 static_cast<std::uint8_t>(i & 1)));
    return list;
}

template <typename Frame>
double milliseconds_per_frame(int frames, Frame frame) {
    std::size_t sink = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) sink += frame();
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (sink == 0) std::puts("(no points)");
    return elapsed / frames;
}

void report(const char* what, const char* how, double ms) {
    std::printf("%-62s %-8s %9.3f ms/frame  (budget %.0f ms, %s)\n", what, how, ms, kFrameBudgetMs,
                ms <= kFrameBudgetMs ? "within" : "OVER");
}

capture::ChangeIndex index_of(const std::vector<std::uint64_t>& list) {
    capture::ChangeIndex index;
    for (const std::uint64_t w : list) index.append(w);
    return index;
}

void report_index(const char* what, double build_ms, std::uint64_t index_bytes, std::uint64_t word_bytes) {
    std::printf("%-62s %9.3f ms to build, %.2f MiB (%.2f %% of the words' %.1f MiB)\n", what, build_ms,
                static_cast<double>(index_bytes) / (1 << 20), 100.0 * static_cast<double>(index_bytes) / static_cast<double>(word_bytes),
                static_cast<double>(word_bytes) / (1 << 20));
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::uint64_t budget = waveform::pin_point_budget(1200.0);

    {
        constexpr std::uint64_t kWords = 10'000'000;
        const std::vector<std::uint64_t> list = toggling_list(kWords, 10, 1);
        const auto built = std::chrono::steady_clock::now();
        const capture::ChangeIndex index = index_of(list);
        report_index("change index of one 10 M-word list", milliseconds_since(built), index.memory_bytes(),
                     list.size() * sizeof(std::uint64_t));
        const std::vector<model::CaptureSegment> one = {{0, kWords * 10, std::nullopt}};
        auto rows = [&](std::uint64_t start, std::uint64_t end, const capture::ChangeIndex* pin_index) {
            std::size_t points = 0;
            for (std::size_t row = 0; row < kRowsOnScreen; ++row)
                for (const auto& l : waveform::visible_pin_changes(one, start, end, list, budget, pin_index))
                    points += l.size();
            return points;
        };
        for (const auto* pin_index : {static_cast<const capture::ChangeIndex*>(nullptr), &index}) {
            const char* how = pin_index ? "indexed" : "by word";
            report("visible_pin_changes, 40 rows x 10 M words, whole recording", how,
                   milliseconds_per_frame(frames, [&] { return rows(0, kWords * 10, pin_index); }));
            report("visible_pin_changes, 40 rows x 10 M words, window of 1 %", how,
                   milliseconds_per_frame(frames, [&] { return rows(kWords * 5, kWords * 5 + kWords / 10, pin_index); }));
        }
    }
    {
        constexpr std::uint64_t kSamples = 1'000'000;
        constexpr std::size_t kPins = 256;
        std::vector<std::vector<std::uint64_t>> store(kPins);
        std::mt19937 random(7);
        // Each pin changes on about one sample in eight.
        for (std::size_t p = 0; p < kPins; ++p) {
            std::uint8_t level = 0;
            store[p].push_back(capture::make_change_word(0, 0, level));
            for (std::uint64_t s = 1; s < kSamples; ++s)
                if ((random() & 7) == 0) {
                    level ^= 1;
                    store[p].push_back(capture::make_change_word(s * 1000, 0, level));
                }
        }
        const auto built = std::chrono::steady_clock::now();
        std::vector<capture::ChangeIndex> indexes;
        std::uint64_t index_bytes = 0, word_bytes = 0;
        for (const auto& list : store) {
            indexes.push_back(index_of(list));
            index_bytes += indexes.back().memory_bytes();
            word_bytes += list.size() * sizeof(std::uint64_t);
        }
        report_index("change indexes of 256 pins x 1 M samples", milliseconds_since(built), index_bytes, word_bytes);
        const std::vector<model::CaptureSegment> one = {{0, (kSamples - 1) * 1000, std::nullopt}};
        std::vector<std::optional<std::size_t>> bus_members;
        for (std::size_t m = 0; m < 16; ++m) bus_members.push_back(m);
        const std::uint64_t bus_budget = waveform::bus_point_budget(budget, bus_members.size());
        const auto timeline_built = std::chrono::steady_clock::now();
        capture::BusTimeline timeline;
        timeline.refresh(bus_members, store);
        std::uint64_t member_bytes = 0;
        for (std::size_t m = 0; m < bus_members.size(); ++m) member_bytes += store[m].size() * sizeof(std::uint64_t);
        report_index("Bus timeline of 16 members x 1 M samples", milliseconds_since(timeline_built), timeline.memory_bytes(),
                     member_bytes);
        auto frame = [&](std::uint64_t start, std::uint64_t end, bool indexed) {
            std::size_t points = 0;
            for (const auto& l : waveform::visible_window_times(one, start, end, bus_members, store, bus_budget,
                                                                indexed ? &timeline : nullptr))
                points += l.size();
            for (std::size_t row = 0; row + 1 < kRowsOnScreen; ++row)
                for (const auto& l : waveform::visible_pin_changes(one, start, end, store[row + 16], budget,
                                                                   indexed ? &indexes[row + 16] : nullptr))
                    points += l.size();
            return points;
        };
        auto bus_only = [&](std::uint64_t start, std::uint64_t end, bool indexed) {
            std::size_t points = 0;
            for (const auto& l : waveform::visible_window_times(one, start, end, bus_members, store, bus_budget,
                                                                indexed ? &timeline : nullptr))
                points += l.size();
            return points;
        };
        for (const bool indexed : {false, true}) {
            const char* how = indexed ? "indexed" : "by word";
            report("one frame, 1 M samples x 256 pins, 39 pin rows + 1 Bus, whole", how,
                   milliseconds_per_frame(frames, [&] { return frame(0, kSamples * 1000, indexed); }));
            report("one frame, 1 M samples x 256 pins, 39 pin rows + 1 Bus, 1 %", how,
                   milliseconds_per_frame(frames, [&] { return frame(400'000'000, 410'000'000, indexed); }));
        }
        for (const bool indexed : {false, true})
            report("  of which the 16-member Bus row, whole", indexed ? "indexed" : "by word",
                   milliseconds_per_frame(frames, [&] { return bus_only(0, kSamples * 1000, indexed); }));
    }
    return 0;
}
