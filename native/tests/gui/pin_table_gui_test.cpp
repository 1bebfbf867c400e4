// The Pins drawer's pin table as a person uses it: the real program on its own virtual screen
// with a recording of six pins, real X input on the rows' handles, names and headers, and the
// pins' order, visibility and selection as the drawer reported them.
#include "gui/gui_program.h"
#include "support/program_fixture.h"

#include "formats/qm/recording_writer.h"
#include "support/recording_test_support.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <thread>
#include <string>

namespace qv::test::gui {
namespace {

using model::PinDirection;

// D10 d2 D02 CLK OUT in waveform order, then the power pin VCC.
std::filesystem::path write_six_pin_recording(const std::filesystem::path& dir) {
    model::LoadedWaveform w;
    w.device = make_device({make_pin("A1", "D10"), make_pin("B1", "d2"), make_pin("C1", "D02", PinDirection::Output),
                            make_pin("D1", "CLK", PinDirection::Clock), make_pin("E1", "OUT", PinDirection::Output),
                            make_pin("F1", "VCC", PinDirection::Power, false)});
    w.signal_pins = {0, 1, 2, 3, 4};
    for (std::uint64_t i = 0; i < 20; ++i) {
        const auto bit = static_cast<std::uint8_t>(i & 1);
        w.samples.push_back(model::HistorySample{{bit, 0, 1, bit, 0}, {}, i, i * 100});
    }
    w.segments = {{0, 1900, std::nullopt}};
    w.source = "generated-test";
    const auto path = dir / "six-pins.qm";
    auto written = formats::qm::write_recording_file(path, w);
    EXPECT_TRUE(written.ok()) << written.error().message();
    return path;
}

double value_of(const WidgetSnapshot& s, std::size_t pin, const char* field) {
    return s.value("pins.pin." + std::to_string(pin) + "." + field).value_or(-1);
}

// True when every listed pin reports the field's value.
bool pins_report(const WidgetSnapshot& s, const char* field, const std::map<std::size_t, double>& expected) {
    for (const auto& [pin, v] : expected) {
        if (value_of(s, pin, field) != v) return false;
    }
    return true;
}

WidgetBox row_part(const WidgetSnapshot& s, std::size_t position, const char* part) {
    return s.widget("pins.row." + std::to_string(position) + "." + part).value_or(WidgetBox{});
}

class PinTableWindow : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fresh_test_dir("gui");
        auto started = ProgramFixture::start({.dir = dir_, .preview = "waveform:" + write_six_pin_recording(dir_).string()});
        ASSERT_TRUE(started.ok()) << started.error();
        program_ = std::move(started.value());
        gui_ = &program_->program();
        ASSERT_TRUE(gui_->click("pins.scope.all"));
        ASSERT_TRUE(gui_->wait_for_widget("pins.row.5.name"));
    }

    // Waits until the drawer reports the values, failing with `what` otherwise.
    std::optional<WidgetSnapshot> expect(const char* what, const char* field, const std::map<std::size_t, double>& values) {
        return gui_->wait_for(what, [&](const WidgetSnapshot& s) { return pins_report(s, field, values); });
    }

    std::filesystem::path dir_;
    std::unique_ptr<ProgramFixture> program_;
    GuiProgram* gui_ = nullptr;
};

TEST_F(PinTableWindow, DraggingAHandleOntoAnotherRowReordersTheWaveform) {
    const auto s = gui_->widgets();
    const WidgetBox from = row_part(s, 4, "handle"), onto = row_part(s, 1, "name");
    // Onto the upper half of row 1 (d2): OUT goes before it.
    gui_->drag(from.centre_x(), from.centre_y(), onto.centre_x(), onto.y0 + onto.height() * 0.25f);
    ASSERT_TRUE(expect("OUT moved before d2", "order", {{0, 0}, {4, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 5}}));
    // The table follows the new waveform order: row 1 now shows OUT (pin 4).
    ASSERT_TRUE(gui_->wait_for("row 1 showing OUT", [](const WidgetSnapshot& w) { return w.value("pins.row.1.pin") == 4.0; }));
}

TEST_F(PinTableWindow, ShiftAndCtrlClicksThenTheMenuHidesTheThreeSelectedPins) {
    const auto name = [&](std::size_t position) { return row_part(gui_->widgets(), position, "name"); };
    gui_->click_at(name(0).centre_x(), name(0).centre_y());
    ASSERT_TRUE(expect("D10 selected alone", "selected", {{0, 1}, {1, 0}}));
    gui_->modified_click_at(name(3).centre_x(), name(3).centre_y(), "shift");
    ASSERT_TRUE(expect("rows 0 to 3 selected", "selected", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 0}, {5, 0}}));
    gui_->modified_click_at(name(3).centre_x(), name(3).centre_y(), "ctrl");
    ASSERT_TRUE(expect("CLK deselected", "selected", {{0, 1}, {1, 1}, {2, 1}, {3, 0}}));

    // A right-click on one of the three keeps the selection; the menu acts on all three.
    gui_->click_at(name(1).centre_x(), name(1).centre_y(), 3);
    ASSERT_TRUE(gui_->click("pins.menu.hide"));
    ASSERT_TRUE(expect("the three pins hidden", "visible", {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}));
    EXPECT_TRUE(pins_report(gui_->widgets(), "selected", {{0, 1}, {1, 1}, {2, 1}}));
    ASSERT_FALSE(gui_->screenshot("pins-hidden-three").empty());
}

TEST_F(PinTableWindow, HeaderClicksSortAndRenumberTheWaveformOrder) {
    ASSERT_TRUE(gui_->click("pins.header.name"));
    // Natural order: CLK d2 D02 D10 OUT, the power pin last.
    ASSERT_TRUE(expect("sorted by Name ascending", "order", {{3, 0}, {1, 1}, {2, 2}, {0, 3}, {4, 4}, {5, 5}}));
    EXPECT_EQ(gui_->widgets().value("pins.sort_column"), 0.0);
    ASSERT_TRUE(gui_->click("pins.header.name"));
    ASSERT_TRUE(expect("sorted by Name descending", "order", {{4, 0}, {0, 1}, {2, 2}, {1, 3}, {3, 4}, {5, 5}}));
    EXPECT_EQ(gui_->widgets().value("pins.sort_ascending"), 0.0);
    ASSERT_TRUE(gui_->click("pins.header.order"));
    ASSERT_TRUE(gui_->wait_for("manual order", [](const WidgetSnapshot& w) { return w.value("pins.sort_column") == 4.0; }));
    ASSERT_FALSE(gui_->screenshot("pins-sorted").empty());
}

// Dragging the border after "Name" far to the left stops at the column's 90-point minimum.
TEST_F(PinTableWindow, AColumnDraggedNarrowKeepsItsMinimumWidth) {
    const auto before = gui_->widgets().widget("pins.header.name");
    ASSERT_TRUE(before);
    // The border sits just past the header's cell; the pointer rests there first.
    gui_->move_to(before->x1 + 1, before->centre_y());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    gui_->drag(before->x1 + 1, before->centre_y(), before->x0 + 10, before->centre_y());
    gui_->screenshot("pins-name-narrowed");
    const auto narrowed = gui_->wait_for("Name narrowed to its minimum", [&](const WidgetSnapshot& s) {
        const auto now = s.widget("pins.header.name");
        return now && now->width() < before->width() - 50;
    });
    ASSERT_TRUE(narrowed);
    EXPECT_GE(narrowed->widget("pins.header.name")->width(), 80.0f);
    EXPECT_LE(narrowed->widget("pins.header.name")->width(), 100.0f);
}

// "In the waveform", each row of the drawer sits beside its lane: the list starts level with the
// lanes, not an item spacing below them.
TEST(PinLanesList, TheListStartsLevelWithTheLanes) {
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start({.dir = dir, .preview = "waveform:" + write_six_pin_recording(dir).string()});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    const auto level = gui.wait_for("the lanes list level with the lanes", [](const WidgetSnapshot& s) {
        const auto list = s.widget("pins.lanes"), lanes = s.widget("waveform.lanes");
        return list && lanes && std::abs(list->y0 - lanes->y0) < 0.5f;
    });
    ASSERT_TRUE(level);
}

}  // namespace
}  // namespace qv::test::gui
