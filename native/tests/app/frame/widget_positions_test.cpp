// The widget-position registry the window tests click by: off by default, and a frame's notes
// published only when the next frame starts, replacing the whole previous set.
#include "app/frame/widget_positions.h"

#include <gtest/gtest.h>

namespace {

using qv::app::WidgetPositions;
using qv::app::WidgetRect;

TEST(WidgetPositions, RecordsNothingUntilSwitchedOn) {
    WidgetPositions positions;
    positions.note("toolbar.connect", {1, 2, 3, 4});
    positions.note_value("waveform.rows", 3);
    positions.frame_started();
    EXPECT_TRUE(positions.last_frame().empty());
    EXPECT_TRUE(positions.last_frame_values().empty());
}

TEST(WidgetPositions, AFramesNotesArePublishedAtTheNextFrameAndReplaceTheLastSet) {
    WidgetPositions positions;
    positions.enable();
    positions.note("toolbar.connect", {1, 2, 3, 4});
    positions.note("toolbar.connect", {5, 6, 7, 8});  // drawn again in the same frame: the later place counts
    positions.note("tab.waveform", {0, 0, 10, 10});
    positions.note_value("waveform.rows", 3);
    EXPECT_TRUE(positions.last_frame().empty()) << "nothing is published while the frame draws";

    positions.frame_started();
    EXPECT_EQ(positions.last_frame().size(), 2u);
    EXPECT_EQ(positions.last_frame().at("toolbar.connect"), (WidgetRect{5, 6, 7, 8}));
    EXPECT_EQ(positions.last_frame_values().at("waveform.rows"), 3.0);

    // The next frame draws only the tab: the button it no longer drew is gone.
    positions.note("tab.waveform", {0, 0, 12, 10});
    positions.frame_started();
    EXPECT_EQ(positions.last_frame().size(), 1u);
    EXPECT_EQ(positions.last_frame().at("tab.waveform"), (WidgetRect{0, 0, 12, 10}));
    EXPECT_TRUE(positions.last_frame_values().empty());
}

}  // namespace
