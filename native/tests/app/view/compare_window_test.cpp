/*
 * Checks the compare window's layout and state rules: how tall a pane is, when its recording can
 * be cleared, and what the lock badge reads.
 */
#include "app/view/compare_window.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

TEST(CompareWindowView, EachPaneTakesHalfTheRoomButNeverLessThan220Points) {
    struct Case {
        float available, pane;
    } cases[] = {{0, 220}, {457, 220}, {458, 220}, {460, 221}, {1018, 500}};
    // The height is (available - 18) / 2 with a floor of 220: 460 gives 221, while 457 would give
    // 219.5 and is raised.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(compare_pane_height(c.available), c.pane) << c.available;
}

TEST(CompareWindowView, ClearNeedsARecordingWithSamples) {
    ComparePane pane = empty_compare_pane(false);
    EXPECT_FALSE(compare_clear_enabled(pane));
    model::LoadedWaveform empty;
    empty.device.pins.resize(1);
    show_compare_recording(pane, empty, "empty.qm", false);
    EXPECT_TRUE(pane.loaded());
    EXPECT_FALSE(compare_clear_enabled(pane)) << "a recording without samples";
    model::LoadedWaveform one = empty;
    // One sample is the only difference that matters here: a pane can be loaded and still have
    // nothing to clear.
    one.samples.push_back(model::HistorySample{{1}, {}, 0, 10});
    one.signal_pins = {0};
    show_compare_recording(pane, one, "one.qm", false);
    EXPECT_TRUE(compare_clear_enabled(pane));
    EXPECT_EQ(compare_badge(true).text, "LOCKED");
    EXPECT_EQ(compare_badge(false).text, "INDEPENDENT");
}

}  // namespace
}  // namespace qv::app::view
