// DE1-SoC board control in the real program on the simulated DE1-SoC behind the fake Quartus
// tools: the official MCP SDK client drives the refusals, a healthy session and every fault of
// the FPGA's control design (tools/agent-client/de1_control_road.mjs).
#include "support/agent_program.h"
#include "support/test_files.h"
#include "testing/sim_environment.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

TEST(De1ControlRoad, TheAgentDrivesTheBoardControlSessionThroughQuartus) {
    if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
    const fs::path dir = fresh_test_dir("de1-control");
    auto env = sim::SimEnvironment::create(sim::built_sim_paths().scenarios_dir / "de1_soc.json", dir / "sim");
    ASSERT_TRUE(env.ok()) << env.error();
    auto program_env = env->child_environment();
    program_env.push_back({"QV_TEST_USB_ROOT", env->sysfs_root().string()});
    auto agent = AgentProgram::start(dir, std::move(program_env));
    ASSERT_TRUE(agent) << agent.error();

    const fs::path fixtures = QV_TEST_FIXTURES;
    const ClientRun run = agent.value()->run_client(
        "de1_control_road.mjs", {env->fpga_design_path().string(), (fixtures / "bsdl" / "5CSEMA5F31C6.bsd").string()});
    EXPECT_TRUE(run.passed()) << run.output;
    EXPECT_TRUE(agent.value()->program().running()) << agent.value()->program().program_output();
}

}  // namespace
}  // namespace qv::test
