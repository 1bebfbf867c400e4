// The Chip page as a person uses it: a recording of a small ball-grid device, a real click on a
// ball, and the screen's pixels showing the role colours and the current pin's white outline.
#include "formats/qm/recording_writer.h"
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "gui/waveform_screen.h"
#include "support/recording_test_support.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qv::test::gui {
namespace {

using model::PinDirection;

// Balls A1..C4, one role per ball: every colour of the legend and a ball of each fixed kind.
std::filesystem::path write_grid_recording(const std::filesystem::path& dir) {
    model::LoadedWaveform w;
    w.device = make_device({make_pin("A1", "IN0"), make_pin("A2", "OUT0", PinDirection::Output),
                            make_pin("A3", "IO0", PinDirection::Bidir), make_pin("A4", "VCC", PinDirection::Power),
                            make_pin("B1", "CLK", PinDirection::Clock), make_pin("B2", "HIZ", PinDirection::Z),
                            make_pin("B3", "GND", PinDirection::Gnd), make_pin("B4", "NC", PinDirection::Nc),
                            make_pin("C1", "IN1"), make_pin("C2", "OUT1", PinDirection::Output)},
                           "GRID");
    w.signal_pins = {0, 1, 2, 4, 5, 8, 9};
    for (std::uint64_t i = 0; i < 20; ++i) {
        const auto b = static_cast<std::uint8_t>(i % 2);
        w.samples.push_back(model::HistorySample{{b, 1, 0, b, 2, 1, 0}, {}, i, i * 100});
    }
    w.segments = {{0, 1900, std::nullopt}};
    w.source = "generated-test";
    const auto path = dir / "grid.qm";
    auto written = formats::qm::write_recording_file(path, w);
    EXPECT_TRUE(written.ok()) << written.error().message();
    return path;
}

// Pixels of the box's left edge column band (x0 .. x0+2) that show the colour.
int edge_pixels(const ScreenImage& shot, const WidgetBox& box, const Rgb& colour) {
    int hits = 0;
    for (int y = static_cast<int>(box.y0) + 6; y < static_cast<int>(box.y1) - 6; ++y) {
        for (int x = static_cast<int>(box.x0); x <= static_cast<int>(box.x0) + 2; ++x) {
            if (colour_distance(shot.at(x, y), colour) <= 12) ++hits;
        }
    }
    return hits;
}

TEST(ChipPage, ClickingABallMakesItsPinCurrentAndOutlinesItInWhite) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start(recording_options(dir, write_grid_recording(dir)));
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    ASSERT_TRUE(gui.click("tab.chip"));
    ASSERT_TRUE(gui.wait_for_widget("chip.ball.9"));

    // B2 (pin 5, direction z) is clicked; it becomes the one selected, current pin.
    ASSERT_TRUE(gui.click("chip.ball.5"));
    const auto chosen = gui.wait_for("pin 5 current and alone selected", [](const WidgetSnapshot& s) {
        return s.value("chip.focused_pin") == 5.0 && s.value("chip.selected_pins") == 1.0 &&
               s.value("chip.pins_drawer_open") == 1.0;
    });
    ASSERT_TRUE(chosen);
    // Away from the balls, so that no hover shading is in the picture.
    const auto map = *chosen->widget("chip.ball_map");
    gui.move_to(map.x1 - 10, map.y1 - 10);
    // The inspector grows to show the pin and moves the map down: read the balls' places from
    // the newest report, once the screen shows the outline there.
    std::optional<WidgetSnapshot> drawn;
    const auto shot = gui.wait_for_screen("the white outline on B2", [&](const ScreenImage& s) {
        drawn = gui.widgets();
        const auto b2 = drawn->widget("chip.ball.5");
        return b2 && edge_pixels(s, *b2, {255, 255, 255}) > 20;
    });
    shot.save_png(dir / "chip-ball-map.png");
    struct Case {
        const char* ball;
        Rgb outline, fill;
    };
    const Case cases[] = {
        {"chip.ball.0", {96, 165, 250}, {24, 55, 96}},    // input
        {"chip.ball.1", {248, 113, 113}, {91, 35, 43}},   // output
        {"chip.ball.2", {34, 211, 238}, {17, 69, 78}},    // bidir
        {"chip.ball.3", {120, 120, 120}, {50, 50, 50}},   // power
        {"chip.ball.4", {96, 165, 250}, {24, 55, 96}},    // clock
        {"chip.ball.7", {120, 120, 120}, {50, 50, 50}},   // nc
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ball);
        const auto box = drawn->widget(c.ball);
        ASSERT_TRUE(box);
        EXPECT_GT(edge_pixels(shot, *box, c.outline), 20);
        EXPECT_EQ(edge_pixels(shot, *box, {255, 255, 255}), 0);
        const Rgb inside = shot.at(static_cast<int>(box->x0) + 5, static_cast<int>(box->centre_y()));
        EXPECT_LE(colour_distance(inside, c.fill), 3) << testing::PrintToString(inside);
    }
    // Rows run A, B, C from the top and columns 1..4 from the left.
    EXPECT_LT(drawn->widget("chip.ball.0")->y0, drawn->widget("chip.ball.4")->y0);
    EXPECT_LT(drawn->widget("chip.ball.4")->y0, drawn->widget("chip.ball.8")->y0);
    EXPECT_LT(drawn->widget("chip.ball.0")->x0, drawn->widget("chip.ball.3")->x0);
    EXPECT_EQ(drawn->widget("chip.ball.0")->x0, drawn->widget("chip.ball.8")->x0);

    // Another ball replaces the selection.
    ASSERT_TRUE(gui.click("chip.ball.0"));
    EXPECT_TRUE(gui.wait_for("pin 0 current", [](const WidgetSnapshot& s) {
        return s.value("chip.focused_pin") == 0.0 && s.value("chip.selected_pins") == 1.0;
    }));
}

}  // namespace
}  // namespace qv::test::gui
