// The Device page in the real window: before a cable is connected it says so and has no chain;
// after Connect and Scan Chain its interface line names the cable, its kind and its clock, and
// the "Physical JTAG chain" section shows the cable line and the grid (with the DE1-SoC note
// for that board's two TAPs). Driven by X input at the named widgets.
#include "gui/bench_steps.h"
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <regex>

namespace qv::test::gui {
namespace {

#ifdef QV_SIM_CAPTURE
struct Board {
    const char* name;
    const char* scenario;
    const char* adapter;          // the Cable and device entry to choose, or none for the first listed
    const char* interface_line;   // a regular expression for the whole line
    std::vector<std::string> roles;
    const char* cable;            // the start of the "Cable:" line
    bool de1_soc;
};

class DevicePage : public ::testing::TestWithParam<Board> {};

TEST_P(DevicePage, InterfaceLineAndPhysicalChainFollowConnectAndScanChain) {
    const Board& board = GetParam();
    const auto dir = fresh_test_dir("gui");
    auto started = ProgramFixture::start({.dir = dir, .board = {.scenario = board.scenario}});
    ASSERT_TRUE(started.ok()) << started.error();
    GuiProgram& gui = started.value()->program();
    const std::string shot = std::string("device-page-") + board.name + "-";

    ASSERT_TRUE(gui.wait_for("Connect", shows("toolbar.primary", "Connect")));
    ASSERT_TRUE(gui.click("tab.device"));
    const auto before = gui.wait_for("the page without an adapter", [](const WidgetSnapshot& s) {
        return shows("device.interface", "No adapter connected")(s) && s.widget("device.no_chain_result");
    });
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->widget("device.validation_hint")) << "no validation has run yet";
    EXPECT_FALSE(before->widget("device.chain_grid"));
    gui.screenshot(shot + "1-no-adapter");

    if (board.adapter) {
        ASSERT_TRUE(choose_adapter(gui, board.adapter));
    }
    ASSERT_TRUE(gui.click("toolbar.primary"));
    ASSERT_TRUE(gui.wait_for("Start Scan once connected", shows("toolbar.primary", "Start Scan")));
    const std::regex line(board.interface_line);
    const auto connected = gui.wait_for("the interface line of the connected cable", [&](const WidgetSnapshot& s) {
        const auto text = named_text(s, "device.interface");
        return text && std::regex_match(*text, line);
    });
    ASSERT_TRUE(connected);

    ASSERT_TRUE(gui.click("device.scan_chain"));
    const auto scanned = gui.wait_for("every TAP in the chain grid", chain_grid_shows(board.roles));
    ASSERT_TRUE(scanned);
    EXPECT_FALSE(scanned->widget("device.no_chain_result"));
    const auto cable = named_text(*scanned, "device.chain_cable");
    EXPECT_TRUE(cable && cable->starts_with(board.cable)) << cable.value_or("(none)");
    EXPECT_EQ(scanned->widget("device.de1_soc").has_value(), board.de1_soc);
    // The chain sits below the interface line, and the validation section below the chain.
    const auto interface_box = scanned->widget("device.interface=" + named_text(*scanned, "device.interface").value_or(""));
    const auto grid_box = scanned->widget("device.chain_grid");
    const auto hint_box = scanned->widget("device.validation_hint");
    ASSERT_TRUE(interface_box && grid_box && hint_box);
    EXPECT_LT(interface_box->y1, grid_box->y0);
    EXPECT_LT(grid_box->y1, hint_box->y0);
    gui.screenshot(shot + "2-chain");
    EXPECT_TRUE(gui.running());
}

INSTANTIATE_TEST_SUITE_P(
    Boards, DevicePage,
    ::testing::Values(Board{"d2xx", "ft2232h_single_tap.json", nullptr,
                            R"(Dual RS232-HS A( \[[^\]]+\])? / FTDI MPSSE / TCK [0-9]+\.[0-9]{3} MHz)",
                            {"FPGA capture target"}, "Cable: FTDI MPSSE", false},
                      Board{"quartus", "de1_soc.json", "(USB-Blaster)", R"(.+ / USB-Blaster / TCK Quartus managed)",
                            {"ARM HPS TAP (ID/BYPASS only)", "FPGA capture target"}, "Cable: ", true}),
    [](const ::testing::TestParamInfo<Board>& info) { return std::string(info.param.name); });
#endif

}  // namespace
}  // namespace qv::test::gui
