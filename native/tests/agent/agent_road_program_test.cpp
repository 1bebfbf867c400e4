// The agent's whole road through the real program, driven by the official MCP TypeScript SDK
// (tools/agent-client/agent_road.mjs) over the simulated FT2232H and Cyclone V of
// ft2232h_timed_pins.json: adapters, connect, chain scan, BSDL and pin file, capture with a
// wait, stop, signals, reset edges, a passing and a failing timing check, .qm save and load.
// The program runs on a virtual screen of its own with a temporary per-user folder, its own
// free port and the simulated D2XX library.
#include "support/program_fixture.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

TEST(AgentRoad, ConnectScanLoadCaptureAnalyseSaveAndLoadBack) {
    if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
    const fs::path dir = fresh_test_dir("agent-road");
    ProgramOptions options;
    options.dir = dir;
    options.board.scenario = "ft2232h_timed_pins.json";
    options.agent = true;
    auto agent = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(agent) << agent.error();

    const fs::path fixtures = QV_TEST_FIXTURES;
    const ClientRun run = agent.value()->run_client(
        "agent_road.mjs", {(fixtures / "bsdl" / "5CSEMA5F31C6.bsd").string(), (fixtures / "pin" / "spaceinv_DE1_SoC.pin").string(),
                           dir.string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.passed()) << run.output;
    EXPECT_TRUE(agent.value()->program().running()) << agent.value()->program().program_output();

    // The capture only ever sampled: the board saw SAMPLE and never EXTEST.
    const sim::LogSummary log = agent.value()->board().read_log();
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
}

// The DE1-SoC read through its FT2232H has two TAPs: with only the FPGA's BSDL loaded, wrong
// ir_lengths are refused in the agent's answer before anything is loaded, and a start without
// them captures the FPGA with the HPS debug port in BYPASS (two_tap_start.mjs).
TEST(AgentRoad, TwoTapChainThroughFtdiIsCapturedWithOnlyTheFpgaBsdl) {
    if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
    ProgramOptions options;
    options.dir = fresh_test_dir("agent-two-tap");
    options.board.scenario = "de1_soc.json";
    options.agent = true;
    auto agent = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(agent) << agent.error();

    const fs::path fixtures = QV_TEST_FIXTURES;
    const ClientRun run = agent.value()->run_client("two_tap_start.mjs", {(fixtures / "bsdl" / "5CSEMA5F31C6.bsd").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.passed()) << run.output;
    EXPECT_TRUE(agent.value()->program().running()) << agent.value()->program().program_output();

    const sim::LogSummary log = agent.value()->board().read_log();
    EXPECT_EQ(log.ir_loads.count("SAMPLE"), 1u) << "one capture, one SAMPLE load";
    EXPECT_EQ(log.ir_loads.count("EXTEST"), 0u);
}

}  // namespace
}  // namespace qv::test
