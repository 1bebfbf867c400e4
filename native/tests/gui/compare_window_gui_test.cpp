// The compare window as a person uses it: the Extensions window's Waveform Compare card opens
// it, each pane loads a recording through its open dialog and is zoomed and browsed on its own
// with the compact toolbar above its lanes, then the two are locked on marker A of the top and
// marker B of the bottom and move together until unlocked.
#include "formats/qm/recording_writer.h"
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/recording_test_support.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <tuple>

namespace qv::test::gui {
namespace {

namespace fs = std::filesystem;

// 100 ms of a counter on two pins, sampled every 500 µs, with the markers given.
fs::path write_marked_recording(const fs::path& dir, const std::string& name, std::vector<std::uint64_t> markers) {
    model::LoadedWaveform w;
    w.device = make_device({make_pin("A1", "CLK"), make_pin("A2", "DATA", model::PinDirection::Output)});
    w.signal_pins = {0, 1};
    for (std::uint64_t t = 0, i = 0; t <= 100'000; t += 500, ++i)
        w.samples.push_back(model::HistorySample{{static_cast<std::uint8_t>(i & 1), static_cast<std::uint8_t>(i >> 3 & 1)}, {}, i, t});
    w.segments = {{0, 100'000, std::nullopt}};
    w.markers_us = std::move(markers);
    w.source = "generated-test";
    const fs::path path = dir / name;
    auto written = formats::qm::write_recording_file(path, w);
    EXPECT_TRUE(written.ok()) << written.error().message();
    return path;
}

struct PaneView {
    double micros_per_div = 0, start_us = 0;
    std::optional<double> target_us;
};

std::optional<PaneView> pane_view(const WidgetSnapshot& s, std::string_view side) {
    const std::string prefix = "compare." + std::string(side);
    const auto per_div = s.value(prefix + ".micros_per_div");
    const auto start = s.value(prefix + ".view_start_us");
    if (!per_div || !start) return std::nullopt;
    return PaneView{*per_div, *start, s.value(prefix + ".target_us")};
}

// The two target markers stand at the same distance from the left edge, at one scale.
bool aligned(const WidgetSnapshot& s) {
    const auto top = pane_view(s, "top"), bottom = pane_view(s, "bottom");
    if (!top || !bottom || !top->target_us || !bottom->target_us) return false;
    return top->micros_per_div == bottom->micros_per_div &&
           std::abs((*top->target_us - top->start_us) - (*bottom->target_us - bottom->start_us)) < 1.0;
}

bool locked(const WidgetSnapshot& s) { return s.value("compare.locked") == 1.0; }

// Where the wheel reaches a pane's lanes: below its load row, toolbar and ruler.
std::pair<float, float> lanes_of(const WidgetSnapshot& s, std::string_view side) {
    const auto area = s.widget("compare." + std::string(side) + ".waveform");
    if (!area) return {0, 0};
    return {area->x0 + area->width() * 0.6f, area->y0 + area->height() * 0.45f};
}

TEST(CompareWindow, TwoRecordingsAreBrowsedAloneThenLockedOnAMarkerAndMovedTogether) {
    const auto dir = fresh_test_dir("gui");
    const fs::path top = write_marked_recording(dir, "top.qm", {1'000});
    const fs::path bottom = write_marked_recording(dir, "bottom.qm", {2'000, 4'500});
    // The open dialog answers with this path; each pane's load finds the recording put there.
    const fs::path chosen = dir / "chosen.qm";
    fs::copy_file(top, chosen);
    // The main waveform shows a recording of its own behind the window.
    auto started = ProgramFixture::start({.dir = dir, .open_files = chosen.string(), .preview = "waveform:" + top.string()});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();

    // The package card opens the window.
    ASSERT_TRUE(gui.click("side.extensions"));
    ASSERT_TRUE(gui.wait_for_widget("extensions.waveform-compare"));
    ASSERT_TRUE(gui.click("extensions.waveform-compare.install"));
    ASSERT_TRUE(gui.wait_for_widget("compare.window"));
    ASSERT_TRUE(gui.wait_for_widget("compare.top.empty"));
    EXPECT_TRUE(gui.widgets().widget("compare.badge.independent"));
    gui.screenshot("compare-empty");

    ASSERT_TRUE(gui.click("compare.top.load"));
    ASSERT_TRUE(gui.wait_for("the top recording on show", [](const WidgetSnapshot& s) {
        return s.widget("compare.top.waveform") && s.widget("waveform-compare-upper.toolbar");
    }));
    fs::copy_file(bottom, chosen, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(gui.click("compare.bottom.load"));
    auto both = gui.wait_for("both recordings on show", [](const WidgetSnapshot& s) {
        return s.widget("compare.bottom.waveform") && s.widget("waveform-compare-lower.toolbar") && pane_view(s, "bottom");
    });
    ASSERT_TRUE(both);
    // Fitted: 100 ms in ten divisions, from the start.
    EXPECT_EQ(pane_view(*both, "top")->micros_per_div, 10'000);
    EXPECT_EQ(pane_view(*both, "bottom")->start_us, 0);
    gui.screenshot("compare-loaded");

    // Zooming the top pane leaves the bottom one alone.
    auto [top_x, top_y] = lanes_of(*both, "top");
    gui.wheel(top_x, top_y, 3, {"ctrl"});
    auto zoomed = gui.wait_for("the top pane zoomed in", [](const WidgetSnapshot& s) {
        const auto v = pane_view(s, "top");
        return v && v->micros_per_div < 10'000;
    });
    ASSERT_TRUE(zoomed);
    EXPECT_EQ(pane_view(*zoomed, "bottom")->micros_per_div, 10'000);
    EXPECT_EQ(zoomed->value("compare.locked"), 0.0);

    // Marker B of the bottom pane is its target; lock.
    ASSERT_TRUE(gui.click("compare.lower-marker"));
    ASSERT_TRUE(gui.click("compare.lower-marker.B"));
    ASSERT_TRUE(gui.wait_for("bottom target B", [](const WidgetSnapshot& s) {
        const auto v = pane_view(s, "bottom");
        return v && v->target_us == 4'500;
    }));
    ASSERT_TRUE(gui.click("compare.align"));
    auto lock = gui.wait_for("locked and aligned", [](const WidgetSnapshot& s) {
        return locked(s) && aligned(s) && s.widget("compare.badge.locked") && s.widget("compare.unlock");
    });
    ASSERT_TRUE(lock);
    const double locked_scale = pane_view(*lock, "top")->micros_per_div;
    EXPECT_LT(locked_scale, 10'000) << "the top pane led with its zoom";
    gui.screenshot("compare-locked");

    // Zooming the bottom pane zooms the top with it; panning the top pans the bottom.
    auto [bottom_x, bottom_y] = lanes_of(*lock, "bottom");
    gui.wheel(bottom_x, bottom_y, 3, {"ctrl"});
    auto zoomed_together = gui.wait_for("both panes at the bottom's new scale", [&](const WidgetSnapshot& s) {
        const auto t = pane_view(s, "top");
        return t && t->micros_per_div < locked_scale && locked(s) && aligned(s);
    });
    ASSERT_TRUE(zoomed_together);
    const double start_before = pane_view(*zoomed_together, "bottom")->start_us;
    std::tie(top_x, top_y) = lanes_of(*zoomed_together, "top");
    gui.wheel(top_x, top_y, -3, {"shift"});
    auto panned = gui.wait_for("both panes panned", [&](const WidgetSnapshot& s) {
        const auto b = pane_view(s, "bottom");
        return b && std::abs(b->start_us - start_before) > 1 && locked(s) && aligned(s);
    });
    ASSERT_TRUE(panned);
    gui.screenshot("compare-moved-together");

    // Unlocked, the bottom no longer follows the top.
    ASSERT_TRUE(gui.click("compare.unlock"));
    auto unlocked = gui.wait_for("unlocked", [](const WidgetSnapshot& s) {
        return !locked(s) && s.widget("compare.badge.independent") && s.widget("compare.align");
    });
    ASSERT_TRUE(unlocked);
    const double bottom_scale = pane_view(*unlocked, "bottom")->micros_per_div;
    std::tie(top_x, top_y) = lanes_of(*unlocked, "top");
    gui.wheel(top_x, top_y, -3, {"ctrl"});
    auto apart = gui.wait_for("the top pane zoomed out alone", [&](const WidgetSnapshot& s) {
        const auto t = pane_view(s, "top");
        return t && t->micros_per_div > bottom_scale;
    });
    ASSERT_TRUE(apart);
    EXPECT_EQ(pane_view(*apart, "bottom")->micros_per_div, bottom_scale);
    gui.screenshot("compare-unlocked");

    // A key typed over a pane is the pane's: the main waveform hidden behind the window keeps
    // its scale and place.
    const WidgetSnapshot before_key = gui.widgets();
    const auto main_scale = before_key.value("waveform.micros_per_div");
    const auto main_start = before_key.value("waveform.view_start_us");
    ASSERT_TRUE(main_scale && main_start) << before_key.describe();
    std::tie(bottom_x, bottom_y) = lanes_of(before_key, "bottom");
    gui.move_to(bottom_x, bottom_y);
    gui.key("plus");
    auto keyed = gui.wait_for("the bottom pane zoomed in by its key", [&](const WidgetSnapshot& s) {
        const auto b = pane_view(s, "bottom");
        return b && b->micros_per_div < bottom_scale;
    });
    ASSERT_TRUE(keyed);
    EXPECT_EQ(keyed->value("waveform.micros_per_div"), main_scale);
    EXPECT_EQ(keyed->value("waveform.view_start_us"), main_start);

    // Narrowed by its corner as far as it goes, the window breaks each pane's toolbar before
    // the hint, which stays whole inside the pane.
    const auto window = keyed->widget("compare.window");
    const auto one_line = keyed->widget("waveform-compare-upper.toolbar");
    ASSERT_TRUE(window && one_line);
    gui.drag(window->x1 - 3, window->y1 - 3, window->x0 + 200, window->y1 - 3);
    auto narrow = gui.wait_for("a narrow window with whole hints", [&](const WidgetSnapshot& s) {
        const auto w = s.widget("compare.window");
        if (!w || w->width() > window->width() - 100) return false;
        for (const char* pane : {"waveform-compare-upper", "waveform-compare-lower"}) {
            const auto toolbar = s.widget(std::string(pane) + ".toolbar");
            const auto hint = s.widget(std::string(pane) + ".toolbar.hint");
            if (!toolbar || !hint || hint->x1 > toolbar->x1 || toolbar->height() < 1.5f * one_line->height()) return false;
        }
        return true;
    });
    ASSERT_TRUE(narrow) << gui.widgets().describe();
    gui.screenshot("compare-narrow");
}

}  // namespace
}  // namespace qv::test::gui
