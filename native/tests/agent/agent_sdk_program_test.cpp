// The real program with the Agent MCP package installed, driven by the official MCP TypeScript
// SDK (tools/agent-client). One test checks the bridge itself: initialize, ping, tools/list, a
// call that succeeds, one that is refused, and a wrong code answered 401. The other runs a
// terminal workflow on a pseudo-terminal whose far end is a fake board program: the wait tool
// returns when the terminal goes idle, and the terminal document's output tail holds the
// board's reply; pulling the board's cable afterwards leaves the window responsive and saying so.
#include "support/program_fixture.h"
#include "support/pty_board.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

TEST(AgentSdk, OfficialClientDrivesTheRunningProgram) {
    if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
    ProgramOptions options;
    options.dir = fresh_test_dir("agent");
    options.agent = true;
    auto agent = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(agent) << agent.error();
    const ClientRun run = agent.value()->run_client("check_bridge.mjs", {});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.passed()) << run.output;
    EXPECT_TRUE(agent.value()->program().running()) << agent.value()->program().program_output();
}

TEST(AgentSdk, TerminalWorkflowOnAFakeBoardEndsIdleWithTheBoardsReply) {
    if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
    PtyBoard board;
    ASSERT_TRUE(board.ok());
    board.answer_lines([](const std::string& line) {
        return line == "status" ? std::string("\x1B[32mOK\x1B[0m uptime 42 s\r\n") : std::string("unknown command\r\n");
    });
    ProgramOptions options;
    options.dir = fresh_test_dir("agent");
    options.agent = true;
    options.serial_ports = board.port_path();
    auto agent = ProgramFixture::start(std::move(options));
    ASSERT_TRUE(agent) << agent.error();
    const ClientRun run = agent.value()->run_client("terminal_workflow.mjs", {board.port_path(), "status", "OK", "OK uptime 42 s"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.passed()) << run.output;
    EXPECT_EQ(board.received_by_board(), "status\r\n");

    // Pulling the board's cable: the window says so ...
    gui::GuiProgram& program = agent.value()->program();
    board.close_master();
    const std::string lost = "The serial port stopped answering; the Terminal stays connected until you disconnect.";
    EXPECT_TRUE(program.wait_for("the pulled cable is logged", [&](const gui::WidgetSnapshot& s) {
        return std::find(s.log.begin(), s.log.end(), lost) != s.log.end();
    }));
    // ... and still answers real input: a click on another tab shows that tab.
    ASSERT_TRUE(program.click("tab.terminal"));
    EXPECT_TRUE(program.wait_for("the Terminal tab after the pull",
                                 [](const gui::WidgetSnapshot& s) { return s.widget("terminal.output").has_value(); }));
    EXPECT_TRUE(program.running()) << program.program_output();
}

}  // namespace
}  // namespace qv::test
