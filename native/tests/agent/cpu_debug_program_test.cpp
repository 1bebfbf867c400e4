// The CPU Debug road in the real program on the simulated DE1-SoC behind the fake Quartus tools:
// the official MCP SDK client identifies the chain through the USB-Blaster II and reads the HPS
// debug port; the CPU Debug tab then shows the registers read, and its own button reads again.
#include "onboarding/installed_extension.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

namespace fs = std::filesystem;
using gui::WidgetSnapshot;

TEST(CpuDebugRoad, TheAgentAndTheTabReadTheHpsDebugPortThroughQuartus) {
    if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
    const fs::path dir = fresh_test_dir("cpu-debug");
    ProgramOptions options;
    options.dir = dir;
    options.board.scenario = "de1_soc.json";
    options.packages = {onboarding::CPU_DEBUG_PACKAGE};
    options.agent = true;
    auto agent = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(agent) << agent.error();
    gui::GuiProgram& program = agent.value()->program();

    const ClientRun run = agent.value()->run_client("cpu_debug_road.mjs", {});
    EXPECT_TRUE(run.passed()) << run.output;

    ASSERT_TRUE(program.click("tab.cpu_debug"));
    const auto shown = program.wait_for("the registers on the tab", [](const WidgetSnapshot& s) {
        return s.value("cpu_debug.idcode") == 0x4BA00477u;
    });
    ASSERT_TRUE(shown);
    program.screenshot("cpu-debug-tab");
    const std::size_t reads_logged = std::count_if(shown->log.begin(), shown->log.end(), [](const std::string& line) {
        return line.rfind("CPU debug: reading the DE1-SoC HPS debug port through ", 0) == 0;
    });
    ASSERT_TRUE(program.click("cpu_debug.read"));
    EXPECT_TRUE(program.wait_for("a second read from the tab's button", [&](const WidgetSnapshot& s) {
        const auto reads = std::count_if(s.log.begin(), s.log.end(), [](const std::string& line) {
            return line.rfind("CPU debug: reading the DE1-SoC HPS debug port through ", 0) == 0;
        });
        return reads > static_cast<long>(reads_logged) && !s.widget("cpu_debug.reading") && s.value("cpu_debug.idcode") == 0x4BA00477u;
    }, std::chrono::seconds(40)));
    EXPECT_FALSE(program.widgets().widget("cpu_debug.error")) << "no error line";
    EXPECT_TRUE(program.running()) << program.program_output();
}

}  // namespace
}  // namespace qv::test
