// The lanes list beside the waveform: row height and content from the lanes, and which of the
// two scroll offsets follows the other.
#include "app/pins/lanes_list_layout.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

TEST(LanesListLayout, OwnDefaultsUntilTheWaveformHasLaidOutItsLanes) {
    // Without geometry from the waveform the list uses its own row height: 5 lanes of 32 points
    // make 160, with no upper limit on its height.
    const LanesListLayout alone = lanes_list_layout(std::nullopt, 5);
    EXPECT_EQ(alone.row_height, 32.0f);
    EXPECT_EQ(alone.content_height, 160.0f);
    EXPECT_FALSE(alone.max_height);
    EXPECT_EQ(alone.label_size, 12.0f);

    // Compact lanes: 22-point rows, labels at 11 points; the taller of the two contents.
    const LanesListLayout compact = lanes_list_layout(waveform::LaneGeometry{22.0f, 300.0f, 240.0f, 40.0f}, 5);
    EXPECT_EQ(compact.row_height, 22.0f);
    EXPECT_EQ(compact.content_height, 300.0f);
    EXPECT_EQ(compact.max_height, 240.0f);
    EXPECT_EQ(compact.label_size, 11.0f);
    // Here the list's own rows are the taller content: 5 x 46 = 230 against 100. In the compact
    // case 5 x 22 = 110 loses to the waveform's 300.
    EXPECT_EQ(lanes_list_layout(waveform::LaneGeometry{46.0f, 100.0f, 240.0f, 0.0f}, 5).content_height, 230.0f);
}

// The result is the space to leave above the list, the top of the lanes minus the top of the list.
// It is empty when the two cannot be lined up, which differs from a space of 0.
TEST(LanesListLayout, LinesUpOnlyBesideLanesThatStartNoHigherThanTheList) {
    EXPECT_EQ(lanes_alignment_space(true, 240.0f, 200.0f), 40.0f);
    EXPECT_EQ(lanes_alignment_space(true, 200.0f, 200.0f), 0.0f);
    // The gap of 0.4 comes back as 13/32: 0.4 x 32 is 12.8, which rounds to 13.
    EXPECT_EQ(lanes_alignment_space(true, 200.4f, 200.0f), 13.0f / 32.0f);
    EXPECT_FALSE(lanes_alignment_space(true, 180.0f, 200.0f)) << "lanes above the list";
    EXPECT_FALSE(lanes_alignment_space(false, 240.0f, 200.0f)) << "another tab";
    EXPECT_FALSE(lanes_alignment_space(true, std::nullopt, 200.0f)) << "no lanes yet";
    EXPECT_TRUE(lanes_drawn_recently(41, 41)) << "this frame";
    EXPECT_TRUE(lanes_drawn_recently(40, 41)) << "the frame before";
    EXPECT_FALSE(lanes_drawn_recently(39, 41)) << "two frames old";
}

TEST(LanesListLayout, TheListFollowsTheLanesUnlessScrolledByHand) {
    // 100 rows of 32 points, with the lanes scrolled to 320.
    const waveform::LaneGeometry lanes{32.0f, 3200.0f, 400.0f, 320.0f};
    // list_last is the list's offset in the frame before. If list_now differs from it, the list
    // was scrolled by hand and leads; otherwise the lanes lead.
    struct Case {
        const char* what;
        std::optional<waveform::LaneGeometry> lanes;
        float list_now;
        std::optional<float> list_last;
        std::optional<float> list_scroll, lane_scroll;
    };
    const Case cases[] = {
        {"no lanes: the list scrolls alone", std::nullopt, 50.0f, 0.0f, std::nullopt, std::nullopt},
        {"already together", lanes, 320.0f, 320.0f, std::nullopt, std::nullopt},
        {"the lanes scrolled: the list follows", lanes, 100.0f, 100.0f, 320.0f, std::nullopt},
        {"first frame: the list follows", lanes, 0.0f, std::nullopt, 320.0f, std::nullopt},
        {"the list scrolled by hand: the lanes follow", lanes, 480.0f, 320.0f, std::nullopt, 480.0f},
    };
    for (const Case& c : cases) {
        const LanesScrollSync sync = sync_lanes_scroll(c.lanes, c.list_now, c.list_last);
        // No case expects both offsets to be set, so the list and the lanes do not chase each
        // other within one frame.
        EXPECT_EQ(sync.list_scroll, c.list_scroll) << c.what;
        EXPECT_EQ(sync.lane_scroll, c.lane_scroll) << c.what;
    }
}

}  // namespace
}  // namespace qv::app
