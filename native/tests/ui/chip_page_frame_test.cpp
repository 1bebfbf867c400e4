// The Chip tab drawn by ImGui without a window: a quad-flat package gives the searchable pin
// table, whose rows follow the search and the filters and whose names pick the current pin; a
// ball-grid package gives the map.
#include "app/frame/widget_positions.h"
#include "app/main_app.h"
#include "formats/bsdl/bsdl_reader.h"
#include "model/package_pin_search.h"
#include "support/test_files.h"
#include "testing/headless_imgui.h"
#include "testing/headless_window.h"
#include "ui/pages/main_panels.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>

namespace qv::ui {
namespace {

// Drives the main window's panels through whole ImGui frames and checks what they recorded about
// themselves. A test puts a parsed BSDL device into the app's model, changes view state or sends
// mouse input, runs frames, then reads the widget rectangles and values of the last frame by name.
// That recorder is shared by the whole process and has to be enabled before the first frame. State
// changed between frames shows in the records only after another frame has run.
class ChipPageFrames : public ::testing::Test {
protected:
    void SetUp() override {
        app::widget_positions().enable();
        app::StartupInputs in;
        in.per_user_folder = folder_.path();
        app_ = std::make_unique<app::MainApp>(app::MainApp::create(in));
        app_->window().show_tab(app::CentralTab::Chip);
        app_->window().set_pins_drawer_open(false);
    }
    void TearDown() override { app_.reset(); }

    // Takes the name of a file in the BSDL fixture folder. It replaces the whole device list, so
    // index 0 is the only device. A failed ASSERT here leaves this helper but not the calling
    // test.
    void show_device(const char* bsdl) {
        auto device = formats::bsdl::parse_bsdl_file(std::string(QV_TEST_FIXTURES) + "/bsdl/" + bsdl);
        ASSERT_TRUE(device.ok());
        app_->model().devices() = {std::move(*device)};
        app_->model().set_selected_index(0);
    }
    void frame() {
        ImGui::NewFrame();
        app::widget_positions().frame_started();
        app::PanelSources sources = app_->panel_sources();
        pages::draw_main_window_panels(sources, ctx_, imgui_.fonts());
        ImGui::Render();
    }
    // ImGui lays out some sizes from what it measured in the frame before, so a change is read
    // only after a second frame.
    void settle() {
        frame();
        frame();
    }
    std::optional<double> value(std::string_view name) {
        const auto& values = app::widget_positions().last_frame_values();
        const auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    std::optional<app::WidgetRect> named(std::string_view name) {
        const auto& rects = app::widget_positions().last_frame();
        const auto it = rects.find(name);
        if (it == rects.end()) return std::nullopt;
        return it->second;
    }
    // Presses at the centre of the rectangle recorded in the last frame, so the widget must
    // already have been drawn. Edges at 100 and 140 give x = 120. Hover, press and release each
    // get their own frame, because ImGui samples the button state once a frame and would miss a
    // press and release set between two frames.
    void click(std::string_view name) {
        const auto rect = named(name);
        ASSERT_TRUE(rect) << name;
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2((rect->min_x + rect->max_x) * 0.5f, (rect->min_y + rect->max_y) * 0.5f);
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
    }
    // Counts the expected rows by walking the model's own search over the selected device, so the
    // tests hold no fixed pin counts. Each successful step of the walk is one row.
    std::size_t matching(std::string_view search, bool io_only, bool waveform_only) {
        const std::string query = model::pin_search_query(search);
        model::PackagePinSearch walk{app_->model().selected_device().pins, {query, io_only, waveform_only}};
        std::size_t count = 0;
        while (model::next_package_pin_match(walk)) ++count;
        return count;
    }

    test::TempFolder folder_;
    qv::testing::HeadlessWindow ctx_{1440, 900, 1'800'000'000'000};
    qv::testing::HeadlessImGui imgui_{ImVec2(1440, 900), qv::testing::HeadlessRenderer::WithVertexOffset};
    std::unique_ptr<app::MainApp> app_;
};

TEST_F(ChipPageFrames, QuadFlatPackageListsItsPinsAndANameClickPicksThePin) {
    show_device("STM32F469_F479_LQFP208.bsdl");
    settle();
    EXPECT_FALSE(named("chip.ball_map"));
    // An empty optional equals no number, so a table that was not drawn fails here too.
    EXPECT_EQ(value("chip.table.rows"), static_cast<double>(app_->model().selected_device().pins.size()));

    // The search and the filters leave out the pins that fail them.
    app_->pins().chip_view().search = "  PA1 ";
    settle();
    // Blanks around the text and its letter case make no difference: "  PA1 " lists as many rows
    // as "pa1".
    EXPECT_EQ(value("chip.table.rows"), static_cast<double>(matching("pa1", false, false)));
    // Without this, a search that finds nothing on both sides would pass as 0 = 0.
    EXPECT_GT(value("chip.table.rows"), 0.0);
    app_->pins().chip_view().search.clear();
    app_->pins().chip_view().io_only = true;
    settle();
    const auto io_rows = matching("", true, false);
    EXPECT_EQ(value("chip.table.rows"), static_cast<double>(io_rows));
    // Shows that the filter really left pins out, which the equality above can't tell.
    EXPECT_LT(io_rows, app_->model().selected_device().pins.size());
    app_->pins().chip_view().io_only = false;
    settle();

    // A click on a name makes that pin the current, only selected pin and opens the drawer.
    app_->pins().select({0, 1, 2}, std::nullopt);
    // Pins 0, 1 and 2 are selected and none is focused at this point. Ending with just pin 3
    // proves that the click replaces the selection instead of adding to it.
    ASSERT_TRUE(named("chip.table.row.3"));
    click("chip.table.row.3");
    EXPECT_EQ(app_->pins().state().focused_pin, 3u);
    EXPECT_EQ(app_->pins().state().selected_pins, (std::set<std::size_t>{3}));
    EXPECT_EQ(app_->pins().state().last_clicked_pin, 3u);
    EXPECT_TRUE(app_->window().pins_drawer_open());
}

TEST_F(ChipPageFrames, BallGridPackageShowsTheMapAndAFocusedPinPastTheDeviceShowsThePrompt) {
    show_device("STM32F469_F479_UFBGA169.bsd");
    app_->pins().select({}, 100'000);
    settle();
    EXPECT_TRUE(named("chip.ball_map"));
    // Tests that the value is absent: a recorded 0 would still count as present and fail.
    EXPECT_FALSE(value("chip.table.rows"));
    // The index is reported as it was set, not clamped to the last pin.
    EXPECT_EQ(value("chip.focused_pin"), 100'000.0);
    // Row A is the first row, in view: each of its balls is laid out.
    const auto& pins = app_->model().selected_device().pins;
    std::size_t row_a = 0;
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const auto& number = pins[i].number;
        // Takes A1 to A13 but not a two-letter row such as AB3. The size test comes first so that
        // number[1] exists.
        if (number.size() > 1 && number[0] == 'A' && number[1] >= '0' && number[1] <= '9') {
            ++row_a;
            EXPECT_TRUE(named("chip.ball." + std::to_string(i))) << number;
        }
    }
    // A 13 by 13 grid has 169 balls. The count also fails the test if the loop matched no ball and
    // so checked nothing.
    EXPECT_EQ(row_a, 13u);
}

}  // namespace
}  // namespace qv::ui
