// The waveform tab drawn by ImGui without a window: the page, the area and the status row are
// laid out over the real fonts, and clicks and typed keys go through ImGui's input as a
// person's would.
#include "app/frame/widget_positions.h"
#include "app/main_app.h"
#include "support/test_files.h"
#include "testing/headless_imgui.h"
#include "testing/headless_window.h"
#include "ui/pages/main_panels.h"
#include "ui/pages/waveform_view/vertical_layout.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>

namespace qv::ui {
namespace {

// One ImGui context with the program's fonts and style; frames draw the main window's panels.
// Where the tests map ImGui's Enter key in io.KeysDown (no window backend does it here).
constexpr int kEnterKey = 257;

class WaveformAreaFrames : public ::testing::Test {
protected:
    void SetUp() override {
        app::widget_positions().enable();
        app_ = std::make_unique<app::MainApp>(app::MainApp::create(inputs()));
    }
    void TearDown() override { app_.reset(); }

    app::StartupInputs inputs() {
        app::StartupInputs in;
        in.per_user_folder = folder_.path();
        return in;
    }

    void frame() {
        ImGui::NewFrame();
        app::widget_positions().frame_started();
        app::PanelSources sources = app_->panel_sources();
        pages::draw_main_window_panels(sources, ctx_, imgui_.fonts());
        ImGui::Render();
    }
    // Two frames: the second publishes where the first drew.
    void settle() {
        frame();
        frame();
    }
    std::optional<app::WidgetRect> named(std::string_view name) {
        const auto& rects = app::widget_positions().last_frame();
        const auto it = rects.find(name);
        if (it == rects.end()) return std::nullopt;
        return it->second;
    }
    void click(std::string_view name) {
        const auto rect = named(name);
        ASSERT_TRUE(rect) << name;
        click_at(ImVec2((rect->min_x + rect->max_x) * 0.5f, (rect->min_y + rect->max_y) * 0.5f));
    }
    void click_at(ImVec2 at) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
    }
    // With the pointer over the middle of the plot, so that a zoom keeps the window's centre.
    void type_over_lanes(char c) {
        const auto lanes = named("waveform.lanes");
        const auto plot = named("waveform.plot");
        ASSERT_TRUE(lanes && plot);
        ImGui::GetIO().MousePos = ImVec2((plot->min_x + plot->max_x) * 0.5f, (lanes->min_y + lanes->max_y) * 0.5f);
        frame();
        ImGui::GetIO().AddInputCharacter(static_cast<unsigned>(c));
        frame();
    }

    // 1 s of the benchmark device's 32 pins, one sample per ms.
    void load_one_second() {
        std::vector<model::HistorySample> samples;
        for (std::uint64_t t = 0; t <= 1'000'000; t += 1'000) {
            model::HistorySample s;
            s.levels.assign(32, static_cast<std::uint8_t>((t / 50'000) % 2));
            s.index = t / 1'000;
            s.time_us = t;
            samples.push_back(std::move(s));
        }
        std::vector<std::size_t> pins(32);
        for (std::size_t i = 0; i < pins.size(); ++i) pins[i] = i;
        app_->capture().waveform().load_recording(std::move(samples), pins, {{0, 1'000'000, std::nullopt}}, {});
        app_->capture().waveform().set_source("recording-file");
    }

    capture::WaveformViewState& window() { return app_->capture().waveform().view(); }

    test::TempFolder folder_;
    qv::testing::HeadlessWindow ctx_{1440, 900, 1'800'000'000'000};
    qv::testing::HeadlessImGui imgui_{ImVec2(1440, 900)};
    std::unique_ptr<app::MainApp> app_;
};

TEST_F(WaveformAreaFrames, PlaceholderDeviceWithoutSamplesShowsNoBody) {
    settle();
    EXPECT_TRUE(named("tab.waveform"));
    EXPECT_TRUE(named("status.state"));
    EXPECT_TRUE(named("status.log_toggle"));
    EXPECT_FALSE(named("waveform.body"));
    EXPECT_FALSE(app_->window().waveform_panel_rect());
}

TEST_F(WaveformAreaFrames, LoadedRecordingIsBrowsedWithTheStripAndTheKeys) {
    load_one_second();
    settle();
    for (const char* name : {"waveform.body", "waveform.ruler", "waveform.lanes", "waveform.nav", "waveform.nav.back",
                             "waveform.nav.track", "waveform.nav.forward", "status.state", "status.log_toggle"}) {
        EXPECT_TRUE(named(name)) << name;
    }
    EXPECT_FALSE(named("status.quality"));  // a replay carries no hardware timestamps
    ASSERT_TRUE(app_->window().waveform_panel_rect());
    EXPECT_GT(app_->window().waveform_panel_rect()->height(), 500.0f);

    // Following: the 100 ms window ends at the newest sample.
    EXPECT_TRUE(window().follow_tail);
    EXPECT_DOUBLE_EQ(window().view_start_us, 900'000.0);

    // Back by 8 divisions stops following; the track's left end goes to the start.
    click("waveform.nav.back");
    EXPECT_DOUBLE_EQ(window().view_start_us, 820'000.0);
    EXPECT_FALSE(window().follow_tail);
    const auto track = named("waveform.nav.track");
    ASSERT_TRUE(track);
    click_at(ImVec2(track->min_x + 1, (track->min_y + track->max_y) * 0.5f));
    EXPECT_DOUBLE_EQ(window().view_start_us, 0.0);
    // Forward to the far end turns following on again.
    click_at(ImVec2(track->max_x - 1, (track->min_y + track->max_y) * 0.5f));
    EXPECT_DOUBLE_EQ(window().view_start_us, 900'000.0);
    EXPECT_TRUE(window().follow_tail);

    // Typed F fits the second; = zooms in around the middle.
    type_over_lanes('F');
    EXPECT_DOUBLE_EQ(window().micros_per_div, 100'000.0);
    EXPECT_DOUBLE_EQ(window().view_start_us, 0.0);
    EXPECT_FALSE(window().follow_tail);
    type_over_lanes('=');
    EXPECT_DOUBLE_EQ(window().micros_per_div, 50'000.0);
    EXPECT_DOUBLE_EQ(window().view_start_us, 250'000.0);

    // The status row's toggle opens and closes the log drawer.
    click("status.log_toggle");
    EXPECT_TRUE(app_->window().system_log_open());
    settle();
    click("status.log_toggle");
    EXPECT_FALSE(app_->window().system_log_open());
}

TEST_F(WaveformAreaFrames, PanesOfTheSameDeviceKeepTheirOwnWidgets) {
    capture::WaveformHistory upper_store, lower_store;
    capture::WaveformViewState upper_view, lower_view;
    const auto& pins = app_->model().selected_device().pins;
    for (int i = 0; i < 2; ++i) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1200, 800));
        ImGui::Begin("compare");
        ImGui::BeginChild("upper", ImVec2(0, 380));
        pages::waveform_view::scroll_area_with_id({upper_store, upper_view}, pins, "waveform-compare-upper", ctx_, imgui_.fonts());
        ImGui::EndChild();
        ImGui::BeginChild("lower", ImVec2(0, 380));
        pages::waveform_view::scroll_area_with_id({lower_store, lower_view}, pins, "waveform-compare-lower", ctx_, imgui_.fonts());
        ImGui::EndChild();
        ImGui::End();
        ImGui::Render();
    }
    int lane_areas = 0;
    for (ImGuiWindow* w : GImGui->Windows) {
        if (std::string_view(w->Name).find("native-waveform-vertical") != std::string_view::npos) ++lane_areas;
    }
    EXPECT_EQ(lane_areas, 2);
    // Each pane counts its own frames.
    EXPECT_EQ(upper_view.render_frames, 2u);
    EXPECT_EQ(lower_view.render_frames, 2u);
    // Each lane area was laid out and noted in its own record.
    ASSERT_TRUE(upper_view.layout_snapshot && lower_view.layout_snapshot);
    EXPECT_LT(upper_view.layout_snapshot->lane_rect[1], lower_view.layout_snapshot->lane_rect[1]);
}


// The Time/div field: a drag, a double click with a typed value and Return, and a drag again.
TEST_F(WaveformAreaFrames, TimePerDivisionFieldTakesADragATypedValueAndADragAgain) {
    load_one_second();
    settle();
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = kEnterKey;
    const auto field = named("waveform.toolbar.time_div");
    ASSERT_TRUE(field);
    const ImVec2 centre((field->min_x + field->max_x) * 0.5f, (field->min_y + field->max_y) * 0.5f);
    auto micros_per_div = [&] { return app_->capture().waveform().view().micros_per_div; };
    auto drag_right = [&] {
        io.MousePos = centre;
        frame();
        io.MouseDown[0] = true;
        frame();
        for (int step = 1; step <= 6; ++step) {
            io.MousePos = ImVec2(centre.x + 10.0f * static_cast<float>(step), centre.y);
            frame();
        }
        io.MouseDown[0] = false;
        settle();
    };

    const double at_start = micros_per_div();
    drag_right();
    EXPECT_GT(micros_per_div(), at_start);

    io.MousePos = centre;
    frame();
    for (int press = 0; press < 2; ++press) {
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
    }
    for (char c : std::string("2.5")) io.AddInputCharacter(static_cast<unsigned>(c));
    frame();
    io.KeysDown[kEnterKey] = true;
    frame();
    io.KeysDown[kEnterKey] = false;
    settle();
    EXPECT_DOUBLE_EQ(micros_per_div(), 2'500.0) << "the field shows ms/div";

    drag_right();
    EXPECT_GT(micros_per_div(), 2'500.0);
}

}  // namespace
}  // namespace qv::ui
