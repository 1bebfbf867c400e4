/*
 * Checks movement through a recording: stepping and jumping to its ends, dragging the track's
 * thumb, finding level changes in a pin's change list and sending a cursor to them. The views use
 * 1 ms per division, so the window spans 10,000 µs and a recording of 100,000 µs has 90,000 as its
 * largest start. An edge jump picks a pin and a reference time, searches that pin's list, then
 * moves the cursor and, if needed, the window. Several jumps share one record, so each starts from
 * what the last one left.
 */
#include "waveform/navigation.h"

#include "capture/change_word.h"
#include "capture/waveform_view_state.h"

#include <gtest/gtest.h>

namespace qv::waveform {
namespace {

TEST(Navigation, StepsStayInsideTheRecordingAndFollowTheRightEdge) {
    // The fraction is a share of the window: 0.8 of 10,000 moves 5,000 to 13,000. From 88,000 the
    // same step would reach 96,000 and is held at 90,000.
    struct Case {
        double start, fraction, moved;
        bool follow;
    } cases[] = {
        {5'000, -0.8, 0, false},        // not −3 ms
        {5'000, 0.8, 13'000, false},
        {88'000, 0.8, 90'000, true},    // max start: following on
        {50'000, 0.1, 51'000, false},   // an arrow without Shift
    };
    for (const auto& c : cases) {
        capture::WaveformViewState view;
        view.micros_per_div = 1'000;
        view.view_start_us = c.start;
        step_view({view, 100'000}, c.fraction);
        EXPECT_EQ(view.view_start_us, c.moved) << c.start << " " << c.fraction;
        EXPECT_EQ(view.follow_tail, c.follow);
    }
    capture::WaveformViewState view;
    view.micros_per_div = 1'000;
    view_end({view, 100'000});
    EXPECT_EQ(view.view_start_us, 90'000.0);
    EXPECT_TRUE(view.follow_tail);
    // Runs on the view that view_end left following, so it also shows that going home switches
    // following off.
    view_home({view, 100'000});
    EXPECT_EQ(view.view_start_us, 0.0);
    EXPECT_FALSE(view.follow_tail);
}

TEST(Navigation, TrackThumbCoversAShortRecordingAndFollowsThePointer) {
    // The recording is shorter than the window, so the thumb fills the track and has no travel.
    // Any pointer position must then give start 0, without dividing by that travel.
    const TrackGeometry short_recording = track_geometry(300, 10'000, 5'000);
    EXPECT_EQ(short_recording.thumb, 300.0);
    EXPECT_EQ(track_start_at(short_recording, 250, 0), 0.0);
    // The thumb takes the window's share of the track, 300 × 10,000 / 100,000 = 30, and the
    // remaining 270 points are its travel.
    const TrackGeometry g = track_geometry(300, 10'000, 100'000);
    EXPECT_EQ(g.thumb, 30.0);
    EXPECT_EQ(g.travel, 270.0);
    EXPECT_EQ(track_start_at(g, 300, 90'000), 90'000.0);  // far right: max start
    // The pointer holds the thumb by its middle: (150 - 15) / 270 is one half, and half of 90,000
    // is 45,000.
    EXPECT_EQ(track_start_at(g, 150, 90'000), 45'000.0);
    EXPECT_EQ(track_geometry(10, 1, 1e12).thumb, 24.0);  // at least 24 points on a track of 80
}

TEST(Navigation, EdgesAreLevelChangesAroundTheReference) {
    using capture::make_change_word;
    // A drive-only change at 300 is no edge; the first change never counts.
    const std::vector<std::uint64_t> w = {make_change_word(100, 0, 0), make_change_word(200, 0, 1),
                                          make_change_word(300, 1, 1), make_change_word(400, 0, 0)};
    // The reference time itself is excluded: searching forward from 200 skips the change at 200,
    // then the one at 300 whose level stays the same, and finds 400.
    EXPECT_EQ(find_edge(w, 200, true), 400u);
    EXPECT_EQ(find_edge(w, 150, true), 200u);
    EXPECT_FALSE(find_edge(w, 400, true));
    EXPECT_EQ(find_edge(w, 400, false), 200u);
    EXPECT_FALSE(find_edge(w, 200, false)) << "P never lands on the first change";
}

// One second divided by the span in microseconds: 1,000,000 / 1,500 gives 666.667 Hz. A span of 0
// has no frequency and gives empty text.
TEST(Navigation, CursorFrequency) {
    EXPECT_EQ(cursor_frequency_text(1'500), "666.667 Hz");
    EXPECT_EQ(cursor_frequency_text(1), "1.000 MHz");
    EXPECT_EQ(cursor_frequency_text(250), "4.000 kHz");
    EXPECT_EQ(cursor_frequency_text(0), "");
}

}  // namespace
}  // namespace qv::waveform

namespace qv::waveform {
namespace {

// Pin 1 toggles at 100 (first change), 2,000, 50,000 and 90,000 µs; 1 ms/div from 0.
struct EdgeRecord {
    capture::WaveformViewState view;
    // The outer index is the pin number, so pin 0 has an empty list.
    std::vector<std::vector<std::uint64_t>> lists{
        {},
        {capture::make_change_word(100, 0, 0), capture::make_change_word(2'000, 0, 1),
         capture::make_change_word(50'000, 0, 0), capture::make_change_word(90'000, 0, 1)}};

    EdgeRecord() {
        view.micros_per_div = 1'000;
        view.follow_tail = false;
    }
    bool jump(bool forward) { return jump_to_edge({view, 100'000}, lists, forward); }
};

TEST(JumpToEdge, MovesTheChosenCursorAndBringsTheWindowAlong) {
    EdgeRecord r;
    r.view.hover_pin = 1;
    // Cursor A is unset and nothing is hovered, so the search starts at 5,000 and passes over the
    // edge at 2,000. Centring 50,000 in a window of 10,000 gives a start of 45,000.
    ASSERT_TRUE(r.jump(true));  // from the window's middle (5 ms)
    EXPECT_EQ(r.view.time_slots[capture::kMarkerA], 50'000u);
    EXPECT_EQ(r.view.view_start_us, 45'000.0) << "centred on the edge";
    ASSERT_TRUE(r.jump(true));  // from cursor A
    EXPECT_EQ(r.view.time_slots[capture::kMarkerA], 90'000u);
    EXPECT_EQ(r.view.view_start_us, 85'000.0);
    r.view.view_start_us = 80'000;  // the last edge's window ends at the recording
    r.view.time_slots[capture::kMarkerA].reset();
    // With A cleared, the hovered time comes before the window's middle as the reference. Going
    // back from 99,000 finds 90,000, whereas from the middle, 85,000, it would find 50,000. The
    // edge lies exactly on the window's right end, which still counts as inside.
    r.view.hover_time_us = 99'000;
    ASSERT_TRUE(r.jump(false));
    EXPECT_EQ(r.view.view_start_us, 80'000.0) << "inside the window: no move";

    EXPECT_FALSE(r.jump(true)) << "no later edge: nothing changes";
    EXPECT_EQ(r.view.time_slots[capture::kMarkerA], 90'000u);
}

TEST(JumpToEdge, ArmedCursorTriggerPinAndNothingToFollow) {
    EdgeRecord r;
    // The armed cursor is both the reference and the one that moves, so C goes from 60,000 back to
    // 50,000 and A stays unset.
    r.view.armed_cursor = 2;
    r.view.time_slots[capture::kMarkerC] = 60'000;
    r.view.trigger.signal = 1;  // no hovered pin: the trigger's
    ASSERT_TRUE(r.jump(false));
    EXPECT_EQ(r.view.time_slots[capture::kMarkerC], 50'000u);
    EXPECT_FALSE(r.view.time_slots[capture::kMarkerA]);
    r.view.time_slots[capture::kMarkerC] = 2'000;
    EXPECT_FALSE(r.jump(false)) << "the first change never counts";
    r.view.view_start_us = 95'000;
    // The next edge is 2,000; centring it would put the start at -3,000, so it is held at 0.
    r.view.time_slots[capture::kMarkerC] = 1'000;
    ASSERT_TRUE(r.jump(true));
    EXPECT_EQ(r.view.view_start_us, 0.0) << "the window stays inside the recording";

    EdgeRecord none;
    EXPECT_FALSE(none.jump(true)) << "no hovered pin and no trigger pin";
    none.view.hover_pin = 7;
    EXPECT_FALSE(none.jump(true)) << "a pin without a list";
}

}  // namespace
}  // namespace qv::waveform
