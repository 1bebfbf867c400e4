// The CPU Boundary I/O package in the real program on a virtual screen, with the package and
// the Agent MCP installed and the official MCP TypeScript SDK as the agent: the CPU tab shows
// the package panel with its empty trace; the agent finds the package's tools withheld and
// their routes refusing, loads a recording into the package's own waveform view, sees it in the
// status and has the view written as a screenshot report; the tab then draws the imported
// recording, and Clear CPU Waveform takes it away again.
#include "gui/waveform_screen.h"
#include "onboarding/installed_extension.h"
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

TEST(CpuPackageProgram, PanelTraceAndImportedRecordingThroughWindowAndAgent) {
    if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
    const fs::path dir = fresh_test_dir("cpu-package");
    const onboarding::FeaturePackage& cpu = onboarding::CPU_BOUNDARY_IO_PACKAGE;
    ProgramOptions options;
    options.dir = dir;
    options.packages = {cpu};
    options.agent = true;
    auto agent = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(agent) << agent.error();
    gui::GuiProgram& program = agent.value()->program();

    ASSERT_TRUE(program.click("tab.cpu"));
    ASSERT_TRUE(program.wait_for("the package panel with its empty trace", [](const gui::WidgetSnapshot& s) {
        return s.widget("cpu.panel") && s.widget("cpu.trace-empty") && s.widget("cpu.waveform-message") &&
               s.widget("cpu.read-id.disabled") && s.widget("cpu.start-waveform.disabled") && s.widget("cpu.clear-waveform.disabled");
    }));
    program.screenshot("cpu-panel-empty");

    const fs::path recording = gui::write_edge_recording(dir);
    fs::create_directories(dir / "reports");
    const fs::path png = dir / "reports" / "cpu-package.png";
    const ClientRun run = agent.value()->run_client("cpu_package.mjs", {recording.string(), png.string()});
    EXPECT_TRUE(run.passed()) << run.output << program.program_output();
    EXPECT_TRUE(fs::exists(png));

    ASSERT_TRUE(program.wait_for("the imported recording drawn in the package view", [](const gui::WidgetSnapshot& s) {
        return s.widget("cpu.panel") && s.widget("cpu.imported-title") && s.widget("cpu.imported-waveform") &&
               s.widget("cpu.trace-empty") && s.widget("cpu.clear-waveform");
    }));
    program.screenshot("cpu-panel-imported");

    ASSERT_TRUE(program.click("cpu.clear-waveform"));
    EXPECT_TRUE(program.wait_for("the imported recording cleared", [](const gui::WidgetSnapshot& s) {
        return s.widget("cpu.waveform-message") && !s.widget("cpu.imported-title") && s.widget("cpu.clear-waveform.disabled");
    }));
    EXPECT_TRUE(program.running()) << program.program_output();
}

}  // namespace
}  // namespace qv::test
