// DE1-SoC board control in the real program on the simulated DE1-SoC behind the fake Quartus
// tools: the official MCP SDK client drives the refusals, a healthy session and every fault of
// the FPGA's control design (tools/agent-client/de1_control_road.mjs).
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

TEST(De1ControlRoad, TheAgentDrivesTheBoardControlSessionThroughQuartus) {
    if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
    const fs::path dir = fresh_test_dir("de1-control");
    ProgramOptions options;
    options.dir = dir;
    options.board.scenario = "de1_soc.json";
    options.agent = true;
    auto agent = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(agent) << agent.error();

    const fs::path fixtures = QV_TEST_FIXTURES;
    const ClientRun run = agent.value()->run_client(
        "de1_control_road.mjs", {agent.value()->board().fpga_design_path().string(), (fixtures / "bsdl" / "5CSEMA5F31C6.bsd").string()});
    EXPECT_TRUE(run.passed()) << run.output;
    EXPECT_TRUE(agent.value()->program().running()) << agent.value()->program().program_output();
}

}  // namespace
}  // namespace qv::test
