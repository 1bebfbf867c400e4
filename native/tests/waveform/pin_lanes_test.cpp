/*
 * Checks the layout and appearance rules for pin lanes, mostly through plain values passed in and
 * results returned. Lane rows share one fixed height, from which row edges, the visible range and
 * the drop side are derived. Geometry is the exception in its input: it comes from the layout
 * snapshot stored in the view state, and there is none until a layout has been recorded.
 */
#include "waveform/pin_lanes.h"

#include <gtest/gtest.h>

namespace qv::waveform {
namespace {

using model::PinDirection;

// The function is optional because it can stand in for the direction when the bar colour is
// chosen.
model::Pin lane_pin(PinDirection direction, std::optional<std::string> function = std::nullopt) {
    model::Pin p;
    p.name = "P";
    p.direction = direction;
    p.bsr_function = std::move(function);
    return p;
}

TEST(PinLanes, RowsAndVisibleRange) {
    // The top is 100 + 3 × 22 = 166; adding one row height gives the bottom.
    const LaneRow r = lane_row(3, 100, 22);
    EXPECT_EQ(r.top, 166.0f);
    EXPECT_EQ(r.bottom, 188.0f);
    EXPECT_EQ(r.middle, 177.0f);
    // The range is half-open: last is one past the final visible row. For 70 to 130, 70 ÷ 32
    // rounds down to 2 and 130 ÷ 32 rounds up to 5, while 64 ÷ 32 is exactly 2 and adds no further
    // row. Both ends are limited to 0 and the row total.
    struct Case {
        float top, bottom;
        std::size_t total, first, last;
    } cases[] = {
        {0, 100, 10, 0, 4},     // 100 ÷ 32 rounds up to row 4
        {70, 130, 10, 2, 5},
        {-20, 64, 10, 0, 2},
        {200, 400, 5, 5, 5},    // past the last row: nothing
    };
    for (const auto& c : cases) {
        const LaneRange got = visible_lane_rows(c.top, c.bottom, 32, c.total);
        EXPECT_EQ(got.first, c.first) << c.top;
        EXPECT_EQ(got.last, c.last) << c.top;
    }
    EXPECT_EQ(lane_font_size(22), 11.0f);
    EXPECT_EQ(lane_font_size(32), 12.0f);
    EXPECT_EQ(lane_font_size(46), 12.0f);
}

TEST(PinLanes, BarColourFollowsTheTraceKind) {
    // Power and Nc pins take their colour from a recognised input or output function. With
    // "control" a Power pin stays as grey as Gnd.
    struct Case {
        model::Pin pin;
        Rgba bar;
    } cases[] = {
        {lane_pin(PinDirection::Input), {50, 111, 209, 217}},
        {lane_pin(PinDirection::Clock), {50, 111, 209, 217}},
        {lane_pin(PinDirection::Output), {203, 58, 58, 217}},
        {lane_pin(PinDirection::Bidir), {29, 179, 202, 217}},
        {lane_pin(PinDirection::Z), {211, 75, 78, 217}},
        {lane_pin(PinDirection::Gnd), {119, 119, 119, 217}},
        {lane_pin(PinDirection::Power, "observe_only"), {50, 111, 209, 217}},
        {lane_pin(PinDirection::Nc, "output2"), {203, 58, 58, 217}},
        {lane_pin(PinDirection::Power, "control"), {119, 119, 119, 217}},
        {lane_pin(PinDirection::Input, "output3"), {50, 111, 209, 217}},  // signal pins keep their direction
    };
    for (const auto& c : cases) EXPECT_EQ(pin_lane_bar_colour(c.pin), c.bar) << static_cast<int>(c.pin.direction);
    EXPECT_EQ(kBusLaneBar, (Rgba{213, 173, 18, 217}));
}

TEST(PinLanes, NumberMakesRoomForTheName) {
    // The number ends 29 points before the right edge, so it starts at 300 − 29 − 30 = 241, and
    // the name stops 8 points earlier.
    const LaneNumberPlacement wide = lane_number_placement(0, 300, 30);
    EXPECT_TRUE(wide.shown);
    EXPECT_EQ(wide.left, 241.0f);
    EXPECT_EQ(wide.name_right, 233.0f);
    // Exactly 60 points for the name is not enough to show the number. The name then extends to
    // 140 − 29 = 111.
    const LaneNumberPlacement narrow = lane_number_placement(0, 140, 27);  // exactly 60 points left
    EXPECT_FALSE(narrow.shown);
    EXPECT_EQ(narrow.name_right, 111.0f);

    model::Pin p = lane_pin(PinDirection::Input);
    EXPECT_EQ(lane_number_text(p), "—");
    // An ideographic space counts as blank too, so the dash is shown instead of an empty-looking
    // number.
    p.number = " \u3000";
    EXPECT_EQ(lane_number_text(p), "—");
    p.number = "A7";
    EXPECT_EQ(lane_number_text(p), "A7");
}

TEST(PinLanes, LookAndSelection) {
    EXPECT_EQ(pin_lane_look(1, true, false).fill, (Rgba{57, 57, 57, 255}));
    EXPECT_EQ(pin_lane_look(1, false, true).fill, (Rgba{9, 9, 9, 9}));
    EXPECT_EQ(pin_lane_look(1, false, false).fill, (Rgba{3, 3, 3, 3}));
    EXPECT_FALSE(pin_lane_look(2, false, false).fill);
    EXPECT_EQ(pin_lane_look(2, false, false).text, kLightText);
    EXPECT_EQ(pin_lane_look(2, false, true).text, (Rgba{245, 245, 245, 255}));

    EXPECT_TRUE(pin_lane_selected(4, {}, 4)) << "no selection: the current pin";
    // A non-empty selection replaces the current pin rather than adding to it.
    EXPECT_FALSE(pin_lane_selected(4, {2}, 4));
    EXPECT_TRUE(pin_lane_selected(2, {2}, 4));
}

TEST(PinLanes, DropTargetSide) {
    const LaneRow row = lane_row(1, 0, 32);  // 32 .. 64
    // The result has three states: true for below, false for above, and no value for no target.
    // EXPECT_EQ with false demands an answer of above, whereas EXPECT_FALSE on the optional
    // demands that there is no answer. The dividing line is the row's middle at 48.
    const std::size_t moved[] = {3, 5};
    EXPECT_EQ(lane_drop_after(7, moved, 0, 200, row, 50.0f, 40.0f), false) << "upper half: above";
    EXPECT_EQ(lane_drop_after(7, moved, 0, 200, row, 50.0f, 60.0f), true) << "lower half: below";
    EXPECT_FALSE(lane_drop_after(5, moved, 0, 200, row, 50.0f, 40.0f)) << "a moved pin never receives";
    EXPECT_FALSE(lane_drop_after(7, moved, 0, 200, row, 250.0f, 40.0f));
    EXPECT_FALSE(lane_drop_after(7, moved, 0, 200, row, std::nullopt, 40.0f));
}

TEST(PinLanes, GeometryOnlyAfterTheFirstLayout) {
    capture::WaveformViewState view;
    EXPECT_FALSE(lane_geometry(view));
    // The viewport height is derived from the first rectangle, 530 − 130 = 400; the 30-point
    // rectangle at 100 to 130 is not part of it.
    view.layout_snapshot = capture::LayoutSnapshot{{0, 130, 900, 530}, 64.0f, 1'280.0f, {0, 100, 900, 130}, 32.0f};
    const auto g = lane_geometry(view);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->row_height, 32.0f);
    EXPECT_EQ(g->content_height, 1'280.0f);
    EXPECT_EQ(g->viewport_height, 400.0f);
    EXPECT_EQ(g->scroll, 64.0f);
}

}  // namespace
}  // namespace qv::waveform
