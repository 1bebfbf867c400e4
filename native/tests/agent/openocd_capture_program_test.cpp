// Boundary scan through OpenOCD in the real program, on the real openocd driving the simulated
// chains over remote_bitbang (the server named by QUELLMAR_OPENOCD_REMOTE_BITBANG, as a user
// names theirs): one TAP, and the DE1-SoC's HPS debug port and Cyclone V. In the window: the
// adapter listing, an FTDI board's interface file chosen and remembered, Connect, Scan Chain on
// the Device page, the TCK line, Start and Stop Scan.
// Through the official MCP SDK client: the same road, then openocd killed mid-capture, which
// ends the capture with its scans kept and openocd's exit named in the window, status and log.
#include "gui/bench_steps.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <fstream>
#include <ostream>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using gui::GuiProgram;
using gui::WidgetSnapshot;

const fs::path kBsdl = fs::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd";

struct Chain {
    const char* scenario;
    int taps;
    std::vector<std::string> roles;
    const char* board;  // the scenario's FTDI board, listed for OpenOCD
};
// A failing case names its scenario rather than a byte dump.
void PrintTo(const Chain& chain, std::ostream* out) { *out << chain.scenario; }
const Chain kChains[] = {
    {"single_tap_remote_bitbang.json", 1, {"FPGA capture target"}, "Single RS232-HS [FT6A1BB]"},
    {"de1_soc_remote_bitbang.json", 2, {"ARM HPS TAP (ID/BYPASS only)", "FPGA capture target"}, "Dual RS232-HS [FT8ZQ1B]"},
};

ProgramOptions openocd_bench(const fs::path& dir, const Chain& chain) {
    ProgramOptions options;
    options.dir = dir;
    options.board.scenario = chain.scenario;
    options.board.driver_and_tools = false;  // no FTDI library: the FT2232H board is OpenOCD's too
    options.board.probe = true;
    options.board.openocd_remote_bitbang = true;
    options.open_files = kBsdl.string();
    return options;
}

class OpenOcdCaptureRoad : public ::testing::TestWithParam<Chain> {
protected:
    void SetUp() override {
        if (!platform::find_program("openocd")) GTEST_SKIP() << "openocd is not installed (scripts/install-deps.sh)";
    }
};

TEST_P(OpenOcdCaptureRoad, TheOperatorListsReadsAndCapturesThroughOpenocd) {
    const Chain& chain = GetParam();
    const fs::path dir = fresh_test_dir(std::string("openocd-window-") + std::to_string(chain.taps));
    auto bench = ProgramFixture::start(openocd_bench(dir, chain));
    ASSERT_TRUE(bench) << bench.error();
    GuiProgram& program = bench.value()->program();

    // The listing: the FT2232H board and the remote_bitbang server, both driven through OpenOCD.
    ASSERT_TRUE(program.click("toolbar.cable"));
    ASSERT_TRUE(program.click("cable.adapter_selector"));
    const auto listed = program.wait_for("both OpenOCD adapters listed", [&](const WidgetSnapshot& s) {
        bool board = false, server = false;
        for (const auto& [name, box] : s.widgets) {
            if (!name.starts_with("cable.adapter.") || !name.ends_with("(OpenOCD)")) continue;
            board = board || name.find(std::string("=") + chain.board) != std::string::npos;
            server = server || name.find("=OpenOCD remote_bitbang 127.0.0.1:") != std::string::npos;
        }
        return board && server;
    });
    ASSERT_TRUE(listed);
    program.screenshot("openocd-adapter-listing-" + std::to_string(chain.taps));
    program.click_at(14, 22);
    ASSERT_TRUE(program.wait_for("the popup closed", [](const WidgetSnapshot& s) { return !s.widget("cable.adapter_selector"); }));

    // The board, selected first, needs its interface file: chosen on the Device page from
    // OpenOCD's interface/ftdi folder and remembered for the board.
    ASSERT_TRUE(program.click("tab.device"));
    ASSERT_TRUE(program.wait_for("the interface-file chooser",
                                 gui::shows("device.openocd_interface", "Choose the board's interface file")));
    ASSERT_TRUE(program.click("device.openocd_interface=Choose the board's interface file"));
    std::string file;
    ASSERT_TRUE(program.wait_for("OpenOCD's FTDI interface files", [&](const WidgetSnapshot& s) {
        const auto first = gui::named_text(s, "device.openocd_interface.0");
        if (first) file = *first;
        return first.has_value();
    }));
    EXPECT_TRUE(file.starts_with("interface/ftdi/") && file.ends_with(".cfg")) << file;
    ASSERT_TRUE(program.click("device.openocd_interface.0=" + file));
    ASSERT_TRUE(program.wait_for("the chosen file", gui::shows("device.openocd_interface", file)));
    std::ifstream remembered(bench.value()->extensions_dir().parent_path() / "openocd-interfaces.json");
    const std::string kept((std::istreambuf_iterator<char>(remembered)), {});
    EXPECT_NE(kept.find("\"" + file + "\""), std::string::npos) << kept;
    // No such board is plugged in: openocd's own refusal comes back, and nothing is connected.
    ASSERT_TRUE(program.click("toolbar.primary"));
    EXPECT_TRUE(program.wait_for("openocd's refusal of the absent board", [](const WidgetSnapshot& s) {
        return gui::log_has(s, "OpenOCD could not open the adapter: ") && gui::named_text(s, "toolbar.primary") == "Connect";
    }, std::chrono::seconds(60)));

    ASSERT_TRUE(gui::choose_adapter(program, "remote_bitbang"));
    ASSERT_TRUE(gui::connect_cable(program));
    ASSERT_TRUE(program.click("tab.device"));
    // remote_bitbang has no clock OpenOCD can set: the page says who sets it instead of a number.
    EXPECT_TRUE(program.wait_for("the interface line", [](const WidgetSnapshot& s) {
        const auto line = gui::named_text(s, "device.interface");
        return line && line->find("/ OpenOCD / TCK set by the OpenOCD adapter") != std::string::npos;
    }));
    ASSERT_TRUE(program.click("device.scan_chain"));
    ASSERT_TRUE(program.wait_for("the chain on the Device page", gui::chain_grid_shows(chain.roles), std::chrono::seconds(60)));
    program.screenshot("openocd-device-chain-" + std::to_string(chain.taps));

    ASSERT_TRUE(gui::import_bsdl(program));
    ASSERT_TRUE(program.click("toolbar.primary"));
    ASSERT_TRUE(program.wait_for("Stop Scan while capturing", gui::shows("toolbar.primary", "Stop Scan"), std::chrono::seconds(60)));
    EXPECT_TRUE(program.wait_for("the capture's line in the log", [](const WidgetSnapshot& s) {
        for (const auto& line : s.log)
            if (line.starts_with("Scanning ") && line.ends_with(" observable pins through OpenOCD")) return true;
        return false;
    }));
    // Each frame here follows scans that go bit by bit through openocd's socket: on a loaded
    // machine they come slowly, like the openocd steps above.
    program.wait_for_frames(30, std::chrono::seconds(60));
    program.screenshot("openocd-capture-running-" + std::to_string(chain.taps));
    ASSERT_TRUE(program.click("toolbar.primary"));
    EXPECT_TRUE(program.wait_for("Start Scan again after the stop", gui::shows("toolbar.primary", "Start Scan")));
    EXPECT_TRUE(program.running()) << program.program_output();
}

TEST_P(OpenOcdCaptureRoad, TheSdkClientCapturesAndSurvivesOpenocdKilledMidCapture) {
    if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
    const Chain& chain = GetParam();
    ProgramOptions options = openocd_bench(fresh_test_dir(std::string("openocd-agent-") + std::to_string(chain.taps)), chain);
    options.agent = true;
    auto agent = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(agent) << agent.error();
    GuiProgram& program = agent.value()->program();
    const std::string taps = std::to_string(chain.taps);

    ClientRun run = agent.value()->run_client("openocd_road.mjs", {kBsdl.string(), taps, "capture"});
    ASSERT_TRUE(run.passed()) << run.output;
    const auto openocd = openocd_serving(agent.value()->probe());
    ASSERT_EQ(openocd.size(), 1u) << "one openocd per connection";
    ::kill(openocd.front(), SIGKILL);
    run = agent.value()->run_client("openocd_road.mjs", {kBsdl.string(), taps, "killed"});
    EXPECT_TRUE(run.passed()) << run.output;

    const std::string reason = "OpenOCD exited during the capture (signal: 9); the scans read before it are kept.";
    EXPECT_TRUE(program.wait_for("the window's log names openocd's exit", [&](const WidgetSnapshot& s) {
        return gui::log_has_line(s, "Capture interrupted; waveform preserved. Reconnect and re-read IDCODE. " + reason) &&
               gui::named_text(s, "toolbar.primary") != "Stop Scan";
    }));
    EXPECT_TRUE(program.running()) << program.program_output();
}

INSTANTIATE_TEST_SUITE_P(Chains, OpenOcdCaptureRoad, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return info.param.taps == 1 ? std::string("OneTap") : std::string("De1Soc"); });

}  // namespace
}  // namespace qv::test
