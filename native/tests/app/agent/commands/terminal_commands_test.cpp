// The terminal commands against a fake board on a pseudo-terminal: refusals in their order, the
// configure rules, and a full round trip of configure, connect, macro, workflow and disconnect.
#include "app/agent/agent_controller.h"
#include "app/agent/commands/terminal_status_document.h"
#include "app/main_app.h"

#include "platform/clock.h"
#include "support/pty_board.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace qv::app;
namespace command = qv::agent::command;
using qv::agent::AgentCommand;
using qv::agent::http::AgentReply;
using qv::terminal::AgentDelayStep;
using qv::terminal::AgentExpectStep;
using qv::terminal::AgentSendStep;
using qv::terminal::AgentTerminalWorkflowRequest;
using qv::test::PtyBoard;
using qv::test::TempFolder;

namespace {

// Member order matters: `app` is built last from the folder's path and the board's port, and is
// destroyed first, while both still exist.
struct TerminalAgentRig {
    TempFolder dir;
    PtyBoard board;
    MainApp app = make_app(dir.path(), board.port_path());

    // Static because it runs inside a member initializer, so it takes all it needs as arguments.
    // Listing the board's port as an extra one is what lets the tests find it among the detected
    // ports.
    static MainApp make_app(const std::filesystem::path& folder, const std::string& port) {
        StartupInputs in;
        in.per_user_folder = folder;
        in.extra_serial_ports = {port};
        return MainApp::create(in);
    }

    // Runs the command directly on the test's own thread with a ten second deadline. No frame
    // passes meanwhile, so a started run moves on only when a test polls it through one of the
    // helpers below.
    AgentReply execute(AgentCommand command) {
        return app.agent().execute(std::move(command), qv::platform::monotonic_now() + std::chrono::seconds(10));
    }
    // Looked up by path because the host may have serial ports of its own. If the path were
    // missing, the result would equal the list size, an index that configure refuses as out of
    // range.
    std::uint64_t board_index() const {
        const auto& ports = app.terminal().state().ports;
        return static_cast<std::uint64_t>(std::find(ports.begin(), ports.end(), board.port_path()) - ports.begin());
    }
    // The frame's terminal phases until the run has ended.
    bool frames_until_idle() {
        // The condition itself does the polling, so each check is also one frame's worth of work.
        // A null `run` means ended in whatever way; callers read the status to learn how.
        return qv::test::wait_until([&] {
            app.terminal().poll_port();
            app.terminal().poll_run();
            return app.terminal().state().run.run == nullptr;
        });
    }
    // `rx_bytes` is a running total, not a count per run: one "OK\r\n" answer makes 4 and a second
    // makes 8. Waiting on it matters because a run can end once it has seen "OK", before the line
    // ending has been read.
    bool frames_until_received(std::uint64_t bytes) {
        return qv::test::wait_until([&] {
            app.terminal().poll_port();
            return app.terminal().state().rx_bytes >= bytes;
        });
    }
    std::size_t log_size() const { return app.services().activity().activity_log.entries.size(); }
    // Needs at least one entry, since `back()` on an empty list is undefined; call it only after a
    // command that logs.
    const std::string& last_log() const { return app.services().activity().activity_log.entries.back().message; }
};

// Folds a reply into one comparable string: a refusal gives "409 terminal_not_connected: ..." and
// a reply without an `error` member just "200". A failed comparison therefore prints the code and
// the message together.
std::string summary(const AgentReply& reply) {
    if (reply.body.contains("error")) return std::to_string(reply.status) + " " + reply.body["error"].get<std::string>() + ": " +
                                             reply.body["message"].get<std::string>();
    return std::to_string(reply.status);
}

}  // namespace

// Runs one table of commands while disconnected and one while connected, comparing the log size
// around each command. The connected table relies on the configure and connect steps between the
// two.
TEST(TerminalCommands, RefusalsChangeAndLogNothing) {
    TerminalAgentRig rig;
    ASSERT_TRUE(rig.board.ok());
    const std::size_t port_count = rig.app.terminal().state().ports.size();
    // Nothing is connected here, so each reply also shows which check comes first. A macro of
    // 65537 characters, one over 64 * 1024, is refused for its size and an empty workflow for its
    // shape, both ahead of the missing connection. `port_count` is the first index past the
    // zero-based list.
    const struct {
        AgentCommand command;
        std::string reply;
    } disconnected[] = {
        {command::DisconnectTerminal{}, "409 terminal_not_connected: The Terminal is not connected."},
        {command::StopTerminalMacro{}, "409 terminal_macro_not_running: No Terminal macro is currently running."},
        {command::ConfigureTerminal{port_count, 9600},
         "400 terminal_port_index_out_of_range: Terminal port index " + std::to_string(port_count) +
             " is outside the detected port list (" + std::to_string(port_count) + " entries)."},
        {command::RunTerminalMacro{std::string(65537, ';')}, "500 terminal_macro_too_large: Terminal macro source exceeds 64 KiB."},
        // 64 KiB itself reaches the starter, which wants a connection.
        {command::RunTerminalMacro{std::string(65536, ';')}, "500 terminal_macro_failed: Terminal is not connected."},
        {command::RunTerminalWorkflow{AgentTerminalWorkflowRequest{{}, 60000}},
         "500 terminal_workflow_invalid: Terminal workflow must contain at least one step."},
        {command::RunTerminalWorkflow{AgentTerminalWorkflowRequest{{AgentExpectStep{"OK", 30000}}, 20000}},
         "500 terminal_workflow_invalid: Terminal workflow step timeouts total 30000 ms, exceeding the 20000 ms workflow timeout."},
        {command::RunTerminalWorkflow{AgentTerminalWorkflowRequest{{AgentSendStep{"status", true}}, 60000}},
         "500 terminal_workflow_failed: Terminal is not connected."},
    };
    const auto selected = rig.app.terminal().form().selected_index;
    for (const auto& c : disconnected) {
        const std::size_t logged = rig.log_size();
        EXPECT_EQ(summary(rig.execute(c.command)), c.reply) << qv::agent::command_name(c.command);
        EXPECT_EQ(rig.log_size(), logged) << qv::agent::command_name(c.command);
    }
    EXPECT_EQ(rig.app.terminal().form().selected_index, selected);
    // The out-of-range row also carried 9600, so an unchanged rate shows that a bad index stops
    // the whole command rather than half applying it.
    EXPECT_EQ(rig.app.terminal().form().baud_rate, 115200u);
    // Refused starts use up no run number, so the first accepted run can be number 1.
    EXPECT_EQ(rig.app.terminal().state().run.run_id, 0u);

    // Still disconnected, yet the reply names the switch, so that check comes before the one for a
    // connection.
    rig.app.terminal().form().macro_enabled = false;
    EXPECT_EQ(summary(rig.execute(command::RunTerminalMacro{"sendln 'x'"})), "500 terminal_macro_failed: Terminal Macro Enable is off.");

    // Leaving the rate out keeps 115200, the value the table below sends again as a change that
    // changes nothing.
    ASSERT_EQ(summary(rig.execute(command::ConfigureTerminal{rig.board_index(), std::nullopt})), "200");
    ASSERT_EQ(summary(rig.execute(command::ConnectTerminal{})), "200");
    const struct {
        AgentCommand command;
        std::string reply;
    } connected[] = {
        {command::RefreshTerminalPorts{}, "409 terminal_connected: Disconnect the Terminal before refreshing serial ports."},
        // Refused even when nothing would change.
        {command::ConfigureTerminal{rig.board_index(), 115200},
         "409 terminal_connected: Disconnect the Terminal before changing its port or baud rate."},
        {command::ConnectTerminal{}, "409 terminal_connected: The Terminal is already connected."},
    };
    for (const auto& c : connected) {
        const std::size_t logged = rig.log_size();
        EXPECT_EQ(summary(rig.execute(c.command)), c.reply) << qv::agent::command_name(c.command);
        EXPECT_EQ(rig.log_size(), logged);
    }
    EXPECT_TRUE(rig.app.terminal().state().connected);
}

// An omitted field keeps its current value. The calls build on one another: first the port alone,
// then the rate alone, then a rate with no port selected.
TEST(TerminalCommands, ConfigureChangesOnlyWhatIsGivenAndSaysSo) {
    TerminalAgentRig rig;
    const std::uint64_t board = rig.board_index();
    auto reply = rig.execute(command::ConfigureTerminal{board, std::nullopt});
    EXPECT_EQ(reply.body["selected_index"], board);
    EXPECT_EQ(reply.body["selected_port"], rig.board.port_path());
    EXPECT_EQ(rig.last_log(), "Agent configured Terminal port Some(" + std::to_string(board) + ") at 115200 baud.");

    reply = rig.execute(command::ConfigureTerminal{std::nullopt, 9600});
    EXPECT_EQ(reply.body["selected_index"], board);
    EXPECT_EQ(reply.body["baud_rate"], 9600);
    EXPECT_EQ(rig.last_log(), "Agent configured Terminal port Some(" + std::to_string(board) + ") at 9600 baud.");

    // Cleared through the form because an omitted index means "leave it", so the command cannot
    // deselect a port.
    rig.app.terminal().form().selected_index.reset();
    rig.execute(command::ConfigureTerminal{std::nullopt, 57600});
    EXPECT_EQ(rig.last_log(), "Agent configured Terminal port None at 57600 baud.");

    // A stored index past the list names no port but is still shown.
    rig.app.terminal().form().selected_index = rig.app.terminal().state().ports.size() + 3;
    const auto status = rig.execute(command::TerminalStatus{200}).body;
    EXPECT_TRUE(status["selected_port"].is_null());
    EXPECT_EQ(status["selected_index"], rig.app.terminal().state().ports.size() + 3);

    const auto refreshed = rig.execute(command::RefreshTerminalPorts{});
    // The expected count is read from the state after the refresh, so the test holds whatever
    // ports the host has.
    EXPECT_EQ(refreshed.body["message"], "Found " + std::to_string(rig.app.terminal().state().ports.size()) + " serial port(s).");
    EXPECT_EQ(refreshed.body["terminal"]["ports"], rig.app.terminal().state().ports);
}

// Both kinds of run send the same line and wait for the same answer, so run numbers, received
// bytes and output add up across the two. The later expectations depend on the earlier steps.
TEST(TerminalCommands, RoundTripThroughTheHandlers) {
    TerminalAgentRig rig;
    ASSERT_TRUE(rig.board.ok());
    // Only the exact line "status" gets an answer, so receiving "OK" also shows that the line
    // arrived whole.
    rig.board.answer_lines([](const std::string& line) { return line == "status" ? std::string("OK\r\n") : std::string(); });

    ASSERT_EQ(summary(rig.execute(command::ConfigureTerminal{rig.board_index(), 115200})), "200");
    auto reply = rig.execute(command::ConnectTerminal{});
    ASSERT_EQ(summary(reply), "200");
    EXPECT_EQ(reply.body["connected"], true);
    EXPECT_EQ(reply.body["output_tail"], "");  // the connect line is the application's own
    EXPECT_EQ(rig.last_log(), "Terminal connected by Agent Bridge.");

    reply = rig.execute(command::RunTerminalMacro{"sendln 'status'\nwait 'OK' 2000\n"});
    // 202 means accepted, not finished: the run still needs the frames polled below. Comparing the
    // whole reply also catches any extra member.
    EXPECT_EQ(reply, (AgentReply{202, {{"ok", true}, {"operation", "terminal_macro"}, {"message", "Terminal register/macro workflow started."}}}));
    ASSERT_TRUE(rig.frames_until_idle());
    ASSERT_TRUE(rig.frames_until_received(4));
    auto status = rig.execute(command::TerminalStatus{200}).body;
    EXPECT_EQ(status["macro_status"], "completed");
    EXPECT_EQ(status["macro_run_id"], 1);
    EXPECT_EQ(status["macro_step_count"], 2);
    EXPECT_EQ(status["macro_running"], false);
    // Four bytes came in, but the tail shows only "OK", without the closing line break.
    EXPECT_EQ(status["output_tail"], "OK");

    // The step timeout of 2000 fits within the workflow's 5000, so this passes the check that
    // refuses 30000 against 20000.
    reply = rig.execute(command::RunTerminalWorkflow{
        AgentTerminalWorkflowRequest{{AgentSendStep{"status", true}, AgentExpectStep{"OK", 2000}}, 5000}});
    EXPECT_EQ(reply.status, 202);
    EXPECT_EQ(reply.body["operation"], "terminal_workflow");
    EXPECT_EQ(reply.body["message"], "Terminal register workflow run 2 started.");
    ASSERT_TRUE(rig.frames_until_idle());
    ASSERT_TRUE(rig.frames_until_received(8));
    status = rig.execute(command::TerminalStatus{200}).body;
    EXPECT_EQ(status["macro_run_id"], 2);
    EXPECT_EQ(status["macro_status"], "completed");
    EXPECT_TRUE(status["macro_error"].is_null());
    EXPECT_EQ(status["output_tail"], "OK\nOK");
    // The number limits the tail to the latest lines: with 1, "OK\nOK" is cut to its last "OK".
    EXPECT_EQ(rig.execute(command::TerminalStatus{1}).body["output_tail"], "OK");

    reply = rig.execute(command::DisconnectTerminal{});
    ASSERT_EQ(summary(reply), "200");
    EXPECT_EQ(reply.body["connected"], false);
    // Disconnecting keeps the received text, so it can still be read afterwards.
    EXPECT_EQ(reply.body["output_tail"], "OK\nOK");
    EXPECT_EQ(rig.last_log(), "Terminal disconnected by Agent Bridge.");
    // The macro and the workflow put identical bytes on the wire, each line ended by "\r\n".
    EXPECT_EQ(rig.board.received_by_board(), "status\r\nstatus\r\n");
}

TEST(TerminalCommands, ARunningWorkflowRefusesAnotherUntilStopped) {
    TerminalAgentRig rig;
    rig.execute(command::ConfigureTerminal{rig.board_index(), std::nullopt});
    ASSERT_EQ(summary(rig.execute(command::ConnectTerminal{})), "200");
    // A delay needs nothing from the board, and 30 seconds outlasts the test, so the run cannot
    // finish by itself before it is stopped.
    const AgentTerminalWorkflowRequest waiting{{AgentDelayStep{30000}}, 60000};
    ASSERT_EQ(rig.execute(command::RunTerminalWorkflow{waiting}).status, 202);
    EXPECT_TRUE(agent_commands::terminal_macro_running(rig.app.terminal().state()));

    const std::string busy = "409 terminal_macro_busy: Wait for or stop the current Terminal workflow.";
    // The port is connected and the macro is tiny, which leaves the active run as the reason for
    // refusal.
    EXPECT_EQ(summary(rig.execute(command::RunTerminalMacro{"pause 1"})), busy);
    EXPECT_EQ(summary(rig.execute(command::RunTerminalWorkflow{waiting})), busy);
    EXPECT_EQ(rig.execute(command::TerminalStatus{}).body["macro_running"], true);

    const auto stopped = rig.execute(command::StopTerminalMacro{});
    EXPECT_EQ(stopped.status, 200);
    // No frame is polled between the stop and this reply, so the run has to end within the command
    // itself. The second stop below then finds nothing to stop.
    EXPECT_EQ(stopped.body["macro_running"], false);
    EXPECT_EQ(stopped.body["macro_status"], "stopped");
    EXPECT_EQ(stopped.body["macro_error_code"], "cancelled");
    EXPECT_EQ(summary(rig.execute(command::StopTerminalMacro{})),
              "409 terminal_macro_not_running: No Terminal macro is currently running.");
}

// Works on a bare `TerminalState` without an application or a port, so members not set here show
// their defaults.
TEST(TerminalStatusDocument, SummaryAndDocumentMembers) {
    TerminalState terminal;
    terminal.ports = {"/dev/ttyUSB0", "/dev/ttyUSB1"};
    terminal.form.selected_index = 1;
    terminal.run.step_index = 3;
    terminal.run.error_code = "expect_timeout";
    terminal.run.error = "no OK";
    const auto summary = agent_commands::terminal_status_summary(terminal);
    // Comparing exact text works because the JSON library keeps object keys sorted, whatever order
    // they were added in. Index 1 is zero-based and so names the second port.
    EXPECT_EQ(summary.dump(),
              R"({"baud_rate":115200,"connected":false,"macro_enabled":true,"macro_error":"no OK","macro_error_code":"expect_timeout",)"
              R"("macro_run_id":0,"macro_status":"idle","macro_step_count":0,"macro_step_index":3,"selected_port":"/dev/ttyUSB1"})");
    // A step index and an error left in the state do not count as running while there is no run.
    EXPECT_FALSE(agent_commands::terminal_macro_running(terminal));
    const auto document = agent_commands::terminal_status_json(terminal, 200);
    std::vector<std::string> keys;
    for (const auto& [key, value] : document.items()) keys.push_back(key);
    // The full document holds the summary's ten members plus `macro_running`, `ok`, `output_tail`,
    // `ports` and `selected_index`. Adding or renaming a member means updating this sorted list.
    EXPECT_EQ(keys, (std::vector<std::string>{"baud_rate", "connected", "macro_enabled", "macro_error", "macro_error_code",
                                              "macro_run_id", "macro_running", "macro_status", "macro_step_count",
                                              "macro_step_index", "ok", "output_tail", "ports", "selected_index",
                                              "selected_port"}));
}
