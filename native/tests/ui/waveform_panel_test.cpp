// The waveform panel and the lanes inside a headless ImGui context: frames are driven by hand
// (pointer position and button per frame), so hover, gestures and reports are checked without a
// window. The pixels themselves are the whole-program tests' business.
#include "app/frame/widget_positions.h"
#include "capture/change_word.h"
#include "capture/waveform_history.h"
#include "ui/pages/waveform_view/pin_lanes_view.h"
#include "ui/pages/waveform_view/waveform_panel.h"
#include "waveform/rows.h"
#include "capture/waveform_view_state.h"
#include "support/waveform_history_probe.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

namespace qv::ui::pages::waveform_view {
namespace {

namespace wf = qv::waveform;
using model::PinDirection;

// With the 8-point padding on both sides this leaves the panel 1264 points of width, the number
// behind kPlotRight.
const ImVec2 kScreen(1280, 800);
constexpr float kPadding = 8.0f;  // the test window's padding: the panel starts here

// Owns one ImGui context per instance and makes it the current one, so a test must construct this
// before it touches ImGui::GetIO(). The font pointers handed to each body belong to the context's
// atlas and end with it.
class HeadlessImGui {
public:
    HeadlessImGui() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // No settings file is read or written, so no window state carries over from one test to
        // the next.
        io.IniFilename = nullptr;
        io.DisplaySize = kScreen;
        io.DeltaTime = 1.0f / 60.0f;
        ImFont* font = io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels builds the atlas, which NewFrame needs; the pixels themselves are
        // not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        fonts_.small = fonts_.body = fonts_.monospace = fonts_.mono_small = fonts_.heading = font;
        // ImGui hovers only windows that existed in the frame before.
        frame(ImVec2(0, 0), false, [](const shell::UiFonts&) {});
    }
    ~HeadlessImGui() { ImGui::DestroyContext(context_); }

    // One frame with the pointer at `pointer` and the primary (or the given) button held or not.
    void frame(ImVec2 pointer, bool button_down, const std::function<void(const shell::UiFonts&)>& body,
               int button = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pointer;
        // Both buttons are rewritten each frame, so a release is simply a later frame with
        // button_down false, whichever button was held.
        for (int b = 0; b < 2; ++b) io.MouseDown[b] = button_down && b == button;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        // Fixed position, fixed size and no decoration put the content at (kPadding, kPadding),
        // which the coordinate helpers below count on.
        ImGui::SetNextWindowSize(kScreen);
        ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        body(fonts_);
        ImGui::End();
        ImGui::Render();
        // A wheel step set by a test before the call counts for this one frame only.
        io.MouseWheel = 0.0f;
    }

private:
    ImGuiContext* context_ = nullptr;
    shell::UiFonts fonts_;
};

// The id and the name are the same string, so a reference by either finds the pin.
model::Pin pin(std::string name, PinDirection direction, std::string number = "") {
    model::Pin p;
    p.id = p.name = std::move(name);
    p.direction = direction;
    p.number = std::move(number);
    return p;
}

// Two pins and a Bus over them; 1 s recorded, 10 ms/div from 0.
struct Scene {
    std::vector<model::Pin> pins = {pin("CLK", PinDirection::Clock, "1"), pin("TX", PinDirection::Output, "2")};
    std::vector<model::BusGroup> buses;
    capture::WaveformHistory history;
    capture::WaveformViewState view;
    std::vector<wf::WaveformBusRow> bus_rows;
    std::vector<wf::WaveformPinRow> pin_rows;
    std::optional<wf::PlotSpan> span;

    // With `recorded` false the history keeps two change lists, one per pin, but both are empty
    // and no segment exists.
    explicit Scene(bool recorded = true) {
        model::BusGroup bus;
        bus.name = "B";
        bus.msb_index = 1;
        bus.pins = {{"CLK", "", ""}, {"TX", "", ""}};
        buses.push_back(bus);
        // The row records are derived from both lists, so the pins and the Bus must be in place
        // first. The resulting order is row 0 for the Bus, row 1 for CLK and row 2 for TX.
        const auto rows = wf::build_waveform_rows(pins, buses);
        bus_rows = wf::bus_row_records(rows, pins, buses);
        pin_rows = wf::pin_row_records(rows, pins);
        // The probe writes straight into the history's storage. The resize comes first because the
        // lines below index lists 0 and 1.
        capture::WaveformHistoryProbe::change_lists(history).resize(2);
        if (recorded) {
            // CLK gets an entry every millisecond with alternating level: 0 at 0 µs, 1 at 1,000
            // µs, 1 again at 25,000 µs because 25 is odd.
            for (std::uint64_t t = 0; t <= 1'000'000; t += 1'000)
                capture::WaveformHistoryProbe::change_lists(history)[0].push_back(capture::make_change_word(t, 0, (t / 1'000) % 2));
            // TX changes only once: level 0 from the start and level 1 from 500,000 µs, outside
            // the 100 ms window the tests begin with.
            capture::WaveformHistoryProbe::change_lists(history)[1] = {capture::make_change_word(0, 1, 0), capture::make_change_word(500'000, 2, 1)};
            capture::WaveformHistoryProbe::segments(history) = {{0, 1'000'000, {}}};
            // Must agree with the end of the segment above, since nothing here computes it from
            // the entries.
            capture::WaveformHistoryProbe::last_time_us(history) = 1'000'000;
        }
        view.micros_per_div = 10'000;
        view.view_start_us = 0;
        // Following would tie the window to the newest sample; switched off, it stays at 0 to
        // 100,000 µs, the range x_of assumes.
        view.follow_tail = false;
    }

    // Draws one frame of the panel. The hover fields are emptied first, so what a test reads
    // afterwards was reported by this frame and is not left over from an earlier one.
    void panel(const shell::UiFonts& fonts) {
        PanelRequest request;
        request.pin_rows = pin_rows;
        request.bus_rows = bus_rows;
        request.row_height = capture::row_height_points(view.row_height);
        request.min_height = 300;
        // The width depends on whether there are Bus rows, so kPlotRight is meant for a Scene that
        // still has its Bus.
        request.value_column_width = wf::value_column_width(!bus_rows.empty());
        view.hover_row.reset();
        view.hover_time_us.reset();
        view.hover_pin.reset();
        span = waveform_panel({history, view}, request, fonts);
    }
};

// The y of row r's middle and the x of a time on the plot of a 1264-point wide panel.
float row_y(std::size_t r) { return kPadding + 32.0f * static_cast<float>(r) + 16.0f; }
constexpr float kPlotLeft = kPadding + 210.0f;
constexpr float kPlotRight = kPadding + 1264.0f - 108.0f;
// Valid only while the window is 0 to 100,000 µs. The plot runs from 218 to 1164, 946 points, so
// 25,000 µs lies at 218 + 236.5 = 454.5 and one point is about 106 µs.
float x_of(double t_us) { return kPlotLeft + static_cast<float>(t_us / 100'000.0) * (kPlotRight - kPlotLeft); }

TEST(WaveformPanel, ReportsThePlotAndTheRowTimeAndPinUnderThePointer) {
    HeadlessImGui imgui;
    Scene scene;
    // The same frame is drawn twice; the checks see the second one, because panel() clears the
    // first one's reports.
    for (int i = 0; i < 2; ++i) imgui.frame(ImVec2(x_of(25'000), row_y(2)), false, [&](auto& f) { scene.panel(f); });
    ASSERT_TRUE(scene.span);
    EXPECT_FLOAT_EQ(static_cast<float>(scene.span->left), kPlotLeft);
    EXPECT_FLOAT_EQ(static_cast<float>(scene.span->right), kPlotRight);
    EXPECT_EQ(scene.view.hover_row, 2u);
    EXPECT_EQ(scene.view.hover_pin, 1u) << "row 2 is the second pin row, after the Bus row";
    ASSERT_TRUE(scene.view.hover_time_us);
    EXPECT_NEAR(*scene.view.hover_time_us, 25'000.0, 110.0) << "ImGui floors the pointer to whole points";

    // Labels in the drawer leave a 10-point column; below the rows nothing is hovered.
    scene.view.labels_in_drawer = true;
    // Three rows of 32 points end at y 104 and the pointer is at 184: below the rows, yet inside
    // the panel's 300-point minimum height, so a time is still reported.
    imgui.frame(ImVec2(x_of(25'000), row_y(5)), false, [&](auto& f) { scene.panel(f); });
    EXPECT_FLOAT_EQ(static_cast<float>(scene.span->left), kPadding + 10.0f);
    EXPECT_FALSE(scene.view.hover_row);
    EXPECT_TRUE(scene.view.hover_time_us);
}

TEST(WaveformPanel, DraggingOverThePlotZoomsOntoTheRange) {
    HeadlessImGui imgui;
    Scene scene;
    auto run = [&](float x, bool down) { imgui.frame(ImVec2(x, row_y(1)), down, [&](auto& f) { scene.panel(f); }); };
    // The pointer rests on the spot before the press, so the press lands on something already
    // hovered.
    run(x_of(20'000), false);
    run(x_of(20'000), true);
    run(x_of(20'000) + 8.0f, true);  // past the drag threshold: the range starts here
    for (double t : {40'000.0, 60'000.0}) run(x_of(t), true);
    ASSERT_TRUE(scene.view.zoom_drag_start_us && scene.view.zoom_drag_end_us) << "the range shows while dragging";
    EXPECT_FALSE(scene.view.follow_tail);
    // The release applies the zoom and clears both ends of the range.
    run(x_of(60'000), false);
    EXPECT_FALSE(scene.view.zoom_drag_start_us);
    EXPECT_FALSE(scene.view.zoom_drag_end_us);
    // The 8 threshold points cost about 800 µs at the start: roughly 20,800 to 59,900 µs is left,
    // so about 3,910 µs per division, inside the tolerance of 100.
    EXPECT_NEAR(scene.view.micros_per_div, 4'000.0, 100.0) << "about 40 ms over ten divisions";
    EXPECT_NEAR(scene.view.view_start_us, 20'000.0, 1'000.0);
}

TEST(WaveformPanel, AClickPlacesTheArmedCursorAndStartsNoZoom) {
    HeadlessImGui imgui;
    Scene scene;
    scene.view.armed_cursor = 1;
    auto run = [&](float x, bool down) { imgui.frame(ImVec2(x, row_y(1)), down, [&](auto& f) { scene.panel(f); }); };
    // 50,000 µs falls on x = 691 exactly, so flooring the pointer loses nothing and the check
    // below can allow 10 µs instead of 110. Press and release at one spot never pass the drag
    // threshold.
    run(x_of(50'000), false);
    run(x_of(50'000), true);
    run(x_of(50'000), false);
    ASSERT_TRUE(scene.view.time_slots[capture::kMarkerB]);
    EXPECT_NEAR(static_cast<double>(*scene.view.time_slots[capture::kMarkerB]), 50'000.0, 10.0);
    EXPECT_EQ(scene.view.armed_cursor, 1u) << "the cursor stays armed";
    EXPECT_EQ(scene.view.micros_per_div, 10'000.0);
}

TEST(WaveformPanel, ShiftWheelPansAndThePlotNamesItsParts) {
    HeadlessImGui imgui;
    Scene scene;
    // Needed before the frame is drawn, or its parts would not be noted.
    app::widget_positions().enable();
    ImGui::GetIO().KeyShift = true;
    ImGui::GetIO().MouseWheel = -1.0f;
    imgui.frame(ImVec2(x_of(50'000), row_y(1)), false, [&](auto& f) { scene.panel(f); });
    ImGui::GetIO().KeyShift = false;
    // The window spans 100,000 µs, so one wheel step down with Shift moves it from 0 to 20,000.
    EXPECT_DOUBLE_EQ(scene.view.view_start_us, 20'000.0) << "a fifth of the window later";
    // Publishes what the frame above noted; before this call last_frame() would not hold it.
    app::widget_positions().frame_started();
    const auto& rects = app::widget_positions().last_frame();
    ASSERT_TRUE(rects.count("waveform.plot"));
    EXPECT_FLOAT_EQ(rects.at("waveform.plot").min_x, kPlotLeft);
    EXPECT_TRUE(rects.count("waveform.labels") && rects.count("waveform.values"));
    for (const char* row : {"waveform.row.0", "waveform.row.1", "waveform.row.2"}) EXPECT_TRUE(rects.count(row)) << row;
    EXPECT_FLOAT_EQ(rects.at("waveform.row.1").min_y, kPadding + 32.0f);
    const auto& values = app::widget_positions().last_frame_values();
    ASSERT_TRUE(values.count("waveform.micros_per_div"));
    EXPECT_EQ(values.at("waveform.micros_per_div"), 10'000.0);
}

TEST(WaveformPanel, PaintsWithoutDataRowsOrRoom) {
    HeadlessImGui imgui;
    for (const auto height : {capture::RowHeight::Compact, capture::RowHeight::Tall}) {
        // The pointer's y of 13 is 5 points below the panel's top, which is row 0 at either row
        // height.
        Scene empty(false);
        empty.view.row_height = height;
        imgui.frame(ImVec2(400, 13), false, [&](auto& f) { empty.panel(f); });
        EXPECT_FALSE(empty.view.hover_time_us) << "nothing recorded: no time under the pointer";
        EXPECT_EQ(empty.view.hover_row, 0u);
    }
    Scene no_rows;
    no_rows.pin_rows.clear();
    no_rows.bus_rows.clear();
    imgui.frame(ImVec2(400, 40), false, [&](auto& f) {
        // 60 points are fewer than the label column alone takes, so no room remains for a plot;
        // the panel must still return a span.
        ImGui::BeginChild("narrow", ImVec2(60, 0));
        no_rows.panel(f);
        ImGui::EndChild();
    });
    EXPECT_TRUE(no_rows.span);
    EXPECT_FALSE(no_rows.view.hover_row);
}

// Four lanes: a Bus lane, pin 1 (B), pin 0 (A) and a lane naming no pin; 32 points each.
struct Lanes {
    HeadlessImGui imgui;
    std::vector<model::Pin> pins = {pin("A", PinDirection::Input, "1"), pin("B", PinDirection::Output, "2")};
    // Lane r past the Bus lane shows lane_pins[r - 1], so lane 1 is pin 1 and lane 2 is pin 0.
    // Index 9 lies beyond the two device pins.
    std::vector<std::size_t> lane_pins = {1, 0, 9};
    std::vector<std::string> labels = {"DATA [1:0]"};
    std::set<std::size_t> selected;
    std::optional<std::size_t> drag_source;
    std::vector<std::size_t> dragged;
    LaneEvents events;

    void run(ImVec2 pointer, bool down, int button = 0) {
        // Emptied per frame, so an event from an earlier frame never satisfies a check.
        events = {};
        imgui.frame(pointer, down, [&](auto& f) {
            PinLanesInput in;
            in.row_height = 32;
            in.total_rows = 4;
            in.bus_lane_count = 1;
            in.content_height = 128;
            in.lane_pins = lane_pins;
            in.device_pins = pins;
            in.bus_labels = labels;
            in.selected_pins = &selected;
            // Set by the test and not fed back from the events: a drag reported in one frame is
            // not carried into the next unless the test does so.
            in.drag_source = drag_source;
            in.dragged_pins = dragged;
            in.pointer = pointer;
            ImGuiWindow* w = ImGui::GetCurrentWindow();
            pin_lanes_body(w->InnerClipRect.Min, w->InnerClipRect.Max, in, events, f);
        }, button);
    }
    // A press and release in three frames; the events are those of the release.
    void click(ImVec2 at, int button = 0) {
        run(at, false);
        run(at, true, button);
        // No button is named because a release lifts both.
        run(at, false);
    }
};

constexpr float kLaneX = 100;
float lane_y(std::size_t r) { return kPadding + 32.0f * static_cast<float>(r) + 16.0f; }

TEST(PinLanes, HoverClickAndHideAreReported) {
    Lanes lanes;
    lanes.run(ImVec2(kLaneX, lane_y(0)), false);
    EXPECT_EQ(lanes.events.hovered_row, 0u) << "a Bus lane reports hover";
    EXPECT_FALSE(lanes.events.clicked);

    lanes.click(ImVec2(kLaneX, lane_y(1)));
    ASSERT_TRUE(lanes.events.clicked);
    EXPECT_EQ(lanes.events.clicked->pin, 1u);
    EXPECT_EQ(lanes.events.hovered_row, 1u);

    // x = 1258 lies over the hide button at the lane's right end. Row 2 holds pin 0, so the
    // request carries the pin's index and not the row's.
    lanes.click(ImVec2(kScreen.x - kPadding - 14, lane_y(2)));
    EXPECT_EQ(lanes.events.hide_request, 0u);
    EXPECT_FALSE(lanes.events.clicked) << "the hide button's click is not the lane's";

    lanes.run(ImVec2(kLaneX, lane_y(3)), false);
    EXPECT_FALSE(lanes.events.hovered_row) << "a lane without a pin reports nothing";

    lanes.click(ImVec2(kLaneX, lane_y(0)));
    EXPECT_FALSE(lanes.events.clicked) << "Bus lanes take no clicks";
}

TEST(PinLanes, RightClickActsOnThePinAloneUnlessItIsSelected) {
    for (const bool selected : {false, true}) {
        Lanes lanes;
        if (selected) lanes.selected = {1};
        // Set after Lanes is built, since its constructor creates the context this writes to, and
        // held through all three frames of the click.
        ImGui::GetIO().KeyCtrl = true;
        lanes.click(ImVec2(kLaneX, lane_y(1)), 1);
        ImGui::GetIO().KeyCtrl = false;
        EXPECT_EQ(lanes.events.hovered_row, 1u);
        if (selected) {
            EXPECT_FALSE(lanes.events.clicked) << "a selected pin keeps the selection";
        } else {
            ASSERT_TRUE(lanes.events.clicked);
            EXPECT_EQ(lanes.events.clicked->pin, 1u);
            EXPECT_EQ(lanes.events.clicked->modifiers, LaneModifiers{}) << "no modifiers, whatever is held";
        }
    }
}

TEST(PinLanes, DragStartAndDropSide) {
    for (const bool source_selected : {false, true}) {
        Lanes lanes;
        if (source_selected) lanes.selected = {1};
        lanes.run(ImVec2(kLaneX, lane_y(1)), false);
        lanes.run(ImVec2(kLaneX, lane_y(1)), true);
        // 10 points pass ImGui's default drag threshold of 6, and y = 66 is still inside lane 1,
        // which spans 40 to 72.
        lanes.run(ImVec2(kLaneX, lane_y(1) + 10), true);
        EXPECT_EQ(lanes.events.drag_source, 1u);
        // The click comes in the frame where the drag starts, with the button still down.
        EXPECT_EQ(lanes.events.clicked.has_value(), !source_selected)
            << "an unselected source is also clicked; a selected one keeps the selection";
    }

    // A drag carried by the drawer: pin 1 moving over the lanes.
    Lanes lanes;
    // No button is held in the frames below; the drag source and the dragged list alone make the
    // lanes report a drop target.
    lanes.drag_source = 1;
    lanes.dragged = {1};
    // Lane 2 spans y 72 to 104 with its middle at 88: 80 is in the upper half, and 96 further down
    // is in the lower.
    lanes.run(ImVec2(kLaneX, lane_y(2) - 8), false);
    ASSERT_TRUE(lanes.events.drop_target);
    EXPECT_EQ(lanes.events.drop_target->pin, 0u);
    EXPECT_FALSE(lanes.events.drop_target->after) << "upper half: above the pin";
    lanes.run(ImVec2(kLaneX, lane_y(2) + 8), false);
    ASSERT_TRUE(lanes.events.drop_target);
    EXPECT_TRUE(lanes.events.drop_target->after);
    lanes.run(ImVec2(kLaneX, lane_y(1)), false);
    EXPECT_FALSE(lanes.events.drop_target) << "a moved pin's own lane never receives the drop";
}

}  // namespace
}  // namespace qv::ui::pages::waveform_view
