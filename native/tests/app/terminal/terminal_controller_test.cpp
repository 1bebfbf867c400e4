// The terminal controller against a fake board on a pseudo-terminal: connect, the frame's
// receive and run phases, the terminal log, stops and a pulled cable.
#include "app/terminal/terminal_controller.h"

#include "app/agent/commands/terminal_status_document.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"
#include "support/pty_board.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <regex>

using namespace qv::app;
using qv::test::PtyBoard;
using qv::test::TempFolder;
using qv::test::wait_until;

namespace {

// The terminal is declared last because its initialiser reads services and the board's port path,
// and so it is also destroyed first. Nothing polls on its own here: state that a worker or the
// port changes reaches the controller's state when a test calls frame() or a call such as
// stop_macro() takes it in.
struct TerminalRig {
    TempFolder dir;
    PtyBoard board;
    SharedServices services;
    TerminalController terminal{services, {board.port_path()}};

    // Picks the board by comparing paths, since the form stores an index into the port list. If
    // the path is not listed, the selection stays as it was.
    void select_board() {
        const auto& ports = terminal.state().ports;
        for (std::size_t i = 0; i < ports.size(); ++i)
            if (ports[i] == board.port_path()) terminal.form().selected_index = i;
    }
    // One frame's terminal phases.
    void frame() {
        terminal.poll_port();
        terminal.poll_run();
        terminal.poll_macro_file();
    }
    // Runs a frame before each test of the condition, so done() judges state that the frame has
    // just brought up to date. The result is false when the wait gives up, which is why callers
    // wrap it in ASSERT_TRUE.
    bool frames_until(const std::function<bool()>& done) {
        return wait_until([&] {
            frame();
            return done();
        });
    }
    // Matches the whole message and the level anywhere in the activity log. It proves neither
    // order nor count, so an equal entry from earlier in the same test would satisfy it too.
    bool logged(std::string_view message, LogLevel level) const {
        for (const auto& e : services.activity().activity_log.entries)
            if (e.message == message && e.level == level) return true;
        return false;
    }
    // Returns copies, so a later frame cannot change a list already taken. Callers that use back()
    // rely on the screen having at least one line.
    std::vector<std::string> screen_texts() const {
        std::vector<std::string> out;
        for (const auto& l : terminal.state().screen.lines) out.push_back(l.text);
        return out;
    }
};

// The log with its time stamps blanked.
std::string without_times(const std::string& log) { return std::regex_replace(log, std::regex(R"(\[\d+\])"), "[t]"); }

}  // namespace

TEST(TerminalController, StartsWithTheDefaultsAndListsTheInjectedPort) {
    TerminalRig rig;
    ASSERT_TRUE(rig.board.ok());
    const auto& t = rig.terminal.state();
    const auto& form = rig.terminal.form();
    EXPECT_EQ(form.baud_rate, 115200u);
    EXPECT_TRUE(form.macro_enabled);
    EXPECT_EQ(form.macro_text, "sendln 'status'\npause 100\n");
    EXPECT_EQ(form.line_ending, qv::terminal::LineEnding::CrLf);
    EXPECT_FALSE(t.connected);
    EXPECT_EQ(macro_status_word(t.run.status), "idle");
    EXPECT_NE(std::find(t.ports.begin(), t.ports.end(), rig.board.port_path()), t.ports.end());
    // select_board() has not been called, so the controller chose a port by itself.
    EXPECT_TRUE(form.selected_index.has_value());
}

TEST(TerminalController, AMacroSendsStatusWaitsForOkAndTheLogHoldsTheExactTraffic) {
    TerminalRig rig;
    // Only the exact line "status" gets an answer; anything else gets an empty string. The answer
    // is four bytes long, the number the received count must reach below.
    rig.board.answer_lines([](const std::string& line) { return line == "status" ? std::string("OK\r\n") : std::string(); });
    rig.select_board();
    const auto log_path = rig.dir.path() / "terminal.log";
    // The log starts before the connection, yet the "Connected to" line goes to the screen only:
    // the file checked at the end holds a header and traffic, nothing else.
    rig.terminal.start_log(log_path);
    ASSERT_TRUE(rig.terminal.state().logging);
    ASSERT_TRUE(rig.terminal.connect().ok());
    EXPECT_EQ(rig.screen_texts().back(), "Connected to " + rig.board.port_path() + " at 115200 baud");

    // Three steps: send, wait up to 2000 ms for the answer, then write an activity entry. The
    // logwrite text lands in the activity log at Data level and not in the terminal log file.
    ASSERT_TRUE(rig.terminal.run_macro("sendln 'status'\nwait 'OK' 2000\nlogwrite 'boot done'\n", "Terminal UI").ok());
    EXPECT_TRUE(rig.logged("Terminal workflow run 1 started in background by Terminal UI.", LogLevel::Info));
    // No frame runs until the worker is done: the frame then finds the send and the answer at once.
    ASSERT_TRUE(wait_until([&] { return !rig.terminal.state().run.run->running(); }));
    // The worker has ended, but the state still says running because only a frame takes in the
    // worker's events. Both status views must read that same state, or an agent could see the run
    // finished in one and active in the other.
    EXPECT_TRUE(agent_commands::terminal_macro_running(rig.terminal.state())) << "the status agrees with macro_status";
    EXPECT_EQ(agent_commands::terminal_status_summary(rig.terminal.state())["macro_status"], "running");
    rig.frame();
    EXPECT_FALSE(agent_commands::terminal_macro_running(rig.terminal.state()));
    ASSERT_TRUE(rig.frames_until([&] { return rig.terminal.state().run.run == nullptr; }));
    EXPECT_EQ(macro_status_word(rig.terminal.state().run.status), "completed");
    // The index counts from zero, so after steps 0, 1 and 2 it stands at 3, one past the last.
    EXPECT_EQ(rig.terminal.state().run.step_index, std::optional<std::uint64_t>(3));
    EXPECT_TRUE(rig.logged("Tera Term macro completed.", LogLevel::Success));
    EXPECT_TRUE(rig.logged("boot done", LogLevel::Data));
    // The port's bytes are counted by frames, separately from the macro's own wait, so the count
    // may need further frames. The next check then pins it to exactly four.
    ASSERT_TRUE(rig.frames_until([&] { return rig.terminal.state().rx_bytes >= 4; }));
    EXPECT_EQ(rig.terminal.state().rx_bytes, 4u);
    EXPECT_EQ(rig.terminal.state().tx_bytes, 0u);  // runner sends are not the command line's
    EXPECT_EQ(rig.terminal.take_status_text(), std::optional<std::string>("Terminal received 4 byte(s)"));

    rig.terminal.stop_log();
    EXPECT_TRUE(rig.logged("Terminal log saved to " + log_path.string() + ".", LogLevel::Success));
    // The send is logged as it goes out, so the answer always follows it.
    const std::string log = without_times(qv::test::read_file(log_path));
    // The sent line is logged without its line ending, while the received carriage return and line
    // feed appear as visible backslash escapes on one line.
    EXPECT_EQ(log, "# Quellmar Vorn terminal log\n[t] TX status\n[t] RX OK\\r\\n\n");
}

TEST(TerminalController, TheCommandLineSendsWithTheLineEndingEchoesAndKeepsHistory) {
    TerminalRig rig;
    rig.select_board();
    ASSERT_TRUE(rig.terminal.connect().ok());
    const auto& t = rig.terminal.state();
    auto& form = rig.terminal.form();
    form.local_echo = true;
    form.line_ending = qv::terminal::LineEnding::None;
    // The tab shows that text goes out byte for byte. Each successful send empties the box, which
    // is why the text is set again here and why the third send below finds it empty.
    form.command_text = "AT\t";
    rig.terminal.send_command();
    form.command_text = "AT\t";
    rig.terminal.send_command();
    form.line_ending = qv::terminal::LineEnding::CrLf;
    rig.terminal.send_command();  // empty: just the line ending
    EXPECT_EQ(rig.board.read_available(), "AT\tAT\t\r\n");
    // Two sends of three bytes without a line ending, then a bare CR LF: 3 + 3 + 2 = 8.
    EXPECT_EQ(t.tx_bytes, 8u);
    // The same command sent twice in a row is kept once, and the empty send is not recorded.
    ASSERT_EQ(t.command_history.size(), 1u);
    EXPECT_EQ(t.command_history.back(), "AT\t");
    const auto texts = rig.screen_texts();
    ASSERT_GE(texts.size(), 3u);
    // The echoed line reads "AT" without the tab, although the board received the tab.
    EXPECT_EQ(texts[texts.size() - 3], "AT");
    EXPECT_TRUE(t.screen.lines.back().text.empty());
    ASSERT_FALSE(t.screen.lines[t.screen.lines.size() - 2].spans.empty());
    EXPECT_TRUE(t.screen.lines[t.screen.lines.size() - 2].spans[0].style.local_echo);

    rig.terminal.disconnect();
    form.command_text = "x";
    rig.terminal.send_command();
    EXPECT_TRUE(rig.logged("Terminal is not connected", LogLevel::Error));
    // A refused send keeps the typed text, unlike a successful one, so it can be sent again after
    // reconnecting.
    EXPECT_EQ(form.command_text, "x");
    EXPECT_EQ(rig.screen_texts().back(), "Disconnected");
}

TEST(TerminalController, RunStartsAreRefusedInOrderAndCounted) {
    TerminalRig rig;
    rig.select_board();
    const auto& t = rig.terminal.state();
    auto& form = rig.terminal.form();
    // An empty script is passed on purpose: the refusal must name the missing connection and not
    // the script.
    EXPECT_EQ(rig.terminal.run_macro("", "Terminal UI").error(), "Terminal is not connected.");
    form.macro_enabled = false;
    // The port is still not connected, yet the answer names the switch, so the switch is checked
    // before the connection.
    EXPECT_EQ(rig.terminal.run_macro("", "Terminal UI").error(), "Terminal Macro Enable is off.");
    form.macro_enabled = true;
    ASSERT_TRUE(rig.terminal.connect().ok());
    // With the switch on and the port connected, the script itself is parsed, and a mistake is
    // reported with its line number before any run starts.
    EXPECT_EQ(rig.terminal.run_macro("send x", "Terminal UI").error(), "Line 1: send requires quoted text");
    ASSERT_TRUE(rig.terminal.run_macro("pause 10000", "Agent Bridge").ok());
    EXPECT_EQ(rig.terminal.run_macro("", "Terminal UI").error(), "A Terminal macro/workflow is already running.");
    // The four refused starts used up no number; only an accepted run gets one, so the next
    // accepted run below is number 2.
    EXPECT_EQ(t.run.run_id, 1u);
    // The status is "stopped" as soon as the call returns, with no frame in between, and the next
    // run is accepted straight away.
    rig.terminal.stop_macro();
    EXPECT_EQ(macro_status_word(t.run.status), "stopped");
    // A script holding only a comment is valid. It has no steps, so it completes with the index
    // still at 0.
    ASSERT_TRUE(rig.terminal.run_macro("# nothing\n", "Terminal UI").ok());
    ASSERT_TRUE(rig.frames_until([&] { return t.run.run == nullptr; }));
    EXPECT_EQ(macro_status_word(t.run.status), "completed");
    EXPECT_EQ(t.run.step_index, std::optional<std::uint64_t>(0));
    EXPECT_EQ(t.run.run_id, 2u);
}

TEST(TerminalController, AStopStillAppliesWhatTheFinishedStepsSentAndLogged) {
    TerminalRig rig;
    rig.select_board();
    const auto log_path = rig.dir.path() / "stop.log";
    rig.terminal.start_log(log_path);
    ASSERT_TRUE(rig.terminal.connect().ok());
    // The first two steps finish at once; the ten-second pause then keeps the run alive so that
    // the stop has something to interrupt.
    ASSERT_TRUE(rig.terminal.run_macro("send 'a'\nlogwrite 'half way'\npause 10000\n", "Terminal UI").ok());
    // No frame runs: the Sent and Log events wait in the channel when the stop comes.
    ASSERT_TRUE(wait_until([&] { return rig.terminal.state().run.run->running() && rig.board.read_available(std::chrono::milliseconds(20)) == "a"; }));
    // The byte on the board proves only that the first step is done. This gives the worker time to
    // get through logwrite as well, before the stop cancels the pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    rig.terminal.stop_macro();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));  // about one 10 ms poll; slack for a loaded machine
    EXPECT_EQ(rig.terminal.state().run.error_code, std::optional<std::string>("cancelled"));
    EXPECT_EQ(rig.terminal.state().run.error, std::optional<std::string>("Stopped by operator or Agent client."));
    // No frame has run since the start, so this entry can only be here because stop_macro() took
    // in the waiting events before it ended the run.
    EXPECT_TRUE(rig.logged("half way", LogLevel::Data));
    EXPECT_TRUE(rig.logged("Tera Term macro stopped.", LogLevel::Warning));
    rig.terminal.stop_log();
    EXPECT_EQ(without_times(qv::test::read_file(log_path)), "# Quellmar Vorn terminal log\n[t] TX a\n");
}

TEST(TerminalController, APulledCableIsSaidAndTheTerminalStaysUsable) {
    TerminalRig rig;
    rig.select_board();
    ASSERT_TRUE(rig.terminal.connect().ok());
    // Closing the board's side of the pseudo-terminal stands for the pulled cable; a later frame
    // notices it and sets port_lost.
    rig.board.close_master();
    ASSERT_TRUE(rig.frames_until([&] { return rig.terminal.state().port_lost; }));
    // A lost port is not a disconnect: the connected flag holds until the user disconnects, and
    // sending is still accepted.
    EXPECT_TRUE(rig.terminal.state().connected);
    EXPECT_EQ(rig.screen_texts().back(), "The serial port stopped answering");
    EXPECT_TRUE(rig.logged("The serial port stopped answering; the Terminal stays connected until you disconnect.", LogLevel::Warning));

    rig.terminal.form().command_text = "status";
    rig.terminal.send_command();
    // The bytes are counted when they are queued: six characters plus the default CR LF make 8.
    // Once a frame learns that the write failed with 0 of 8 delivered, the count goes back to 0.
    EXPECT_EQ(rig.terminal.state().tx_bytes, 8u);
    ASSERT_TRUE(rig.frames_until([&] { return rig.logged("Serial write failed: 0 of 8 byte(s) reached the port", LogLevel::Error); }));
    EXPECT_EQ(rig.terminal.state().tx_bytes, 0u);

    rig.terminal.disconnect();
    EXPECT_FALSE(rig.terminal.state().connected);
    EXPECT_EQ(rig.screen_texts().back(), "Disconnected");
}

TEST(TerminalController, AFailedStepEndsTheRunFailedNeverCompleted) {
    TerminalRig rig;
    rig.select_board();
    ASSERT_TRUE(rig.terminal.connect().ok());
    // Steps 0 and 1 succeed, step 2 waits for text that the board does not send and times out
    // after 50 ms, and step 3 must not run.
    ASSERT_TRUE(rig.terminal.run_macro("pause 1\nsend 'x'\nwait 'never' 50\nsend 'y'", "Agent Bridge").ok());
    // No frame until the worker is done: the failure and the run's end arrive in one frame.
    ASSERT_TRUE(wait_until([&] { return !rig.terminal.state().run.run->running(); }));
    // One frame takes in both the error and the end of the run. The end must not overwrite the
    // failure with "completed".
    rig.frame();
    const auto& run = rig.terminal.state().run;
    EXPECT_EQ(run.run, nullptr);
    EXPECT_EQ(macro_status_word(run.status), "failed");
    // Zero-based index of the step that failed, here the wait; a completed run would show 4.
    EXPECT_EQ(run.step_index, std::optional<std::uint64_t>(2));
    EXPECT_EQ(run.error_code, std::optional<std::string>("expect_timeout"));
    EXPECT_EQ(run.error, std::optional<std::string>("Timed out after 50 ms waiting for terminal pattern 'never'"));
    EXPECT_TRUE(rig.logged("Timed out after 50 ms waiting for terminal pattern 'never'", LogLevel::Error));
    EXPECT_FALSE(rig.logged("Tera Term macro completed.", LogLevel::Success));
    // Only the first send reached the board, so the steps after the failure were skipped.
    EXPECT_EQ(rig.board.read_available(), "x");
}

TEST(TerminalController, AsksForFastFramesWhileConnectedAndItsExitClosesRunLogAndPort) {
    TerminalRig rig;
    rig.select_board();
    EXPECT_FALSE(rig.terminal.wants_fast_frames());
    ASSERT_TRUE(rig.terminal.connect().ok());
    EXPECT_TRUE(rig.terminal.wants_fast_frames());
    rig.terminal.start_log(rig.dir.path() / "exit.log");
    // A long pause keeps the run active, so the exit below meets a live run, an open log and an
    // open port together.
    ASSERT_TRUE(rig.terminal.run_macro("pause 10000", "Terminal UI").ok());

    // No frame follows, so on_exit() itself must leave the state with all three closed.
    rig.terminal.on_exit();
    EXPECT_EQ(rig.terminal.state().run.run, nullptr);
    EXPECT_FALSE(rig.terminal.state().logging);
    EXPECT_FALSE(rig.terminal.state().connected);
    EXPECT_FALSE(rig.terminal.wants_fast_frames());
}

TEST(TerminalController, TheDialogsAskWithTheirFiltersAndACancelChangesNothing) {
    TerminalRig rig;
    std::vector<qv::platform::SaveDialogRequest> saves;
    std::vector<qv::platform::OpenDialogRequest> opens;
    // Both fake dialogs return this variable. While it is empty they act as cancelled; once it
    // holds a path they act as if the user had picked it.
    std::optional<std::filesystem::path> answer;
    auto previous_save = qv::platform::set_save_dialog_handler([&](const qv::platform::SaveDialogRequest& r) {
        saves.push_back(r);
        return answer;
    });
    auto previous_open = qv::platform::set_open_dialog_handler([&](const qv::platform::OpenDialogRequest& r) {
        opens.push_back(r);
        return answer;
    });
    // Taken before the dialogs open, so that the comparison shows a cancel adds no entry to the
    // activity log.
    const std::size_t log_lines = rig.services.activity().activity_log.entries.size();
    rig.terminal.save_macro_dialog();
    rig.terminal.load_macro_dialog();
    rig.terminal.start_log_dialog();
    EXPECT_EQ(rig.services.activity().activity_log.entries.size(), log_lines);
    EXPECT_FALSE(rig.terminal.state().logging);
    // Requests in call order: the macro save, then the log save. The load goes through the open
    // dialog and is checked separately below.
    EXPECT_EQ(saves, (std::vector<qv::platform::SaveDialogRequest>{
                         {"Tera Term macro", "ttl", std::nullopt, "quellmar-macro.ttl"},
                         {"Terminal log", "log", std::nullopt, "quellmar-capture.log"}}));
    EXPECT_EQ(opens, (std::vector<qv::platform::OpenDialogRequest>{{"Tera Term macro", {"ttl", "txt"}}}));

    // The handlers capture the variable by reference, so from here on the same dialogs return a
    // path. The macro is saved, cleared and loaded back to show that the text survives the round
    // trip.
    answer = rig.dir.path() / "m.ttl";
    rig.terminal.form().macro_text = "sendln 'x'\n";
    rig.terminal.save_macro_dialog();
    rig.terminal.form().macro_text.clear();
    rig.terminal.load_macro_dialog();
    ASSERT_TRUE(rig.frames_until([&] { return !rig.terminal.macro_file_reading(); }));
    EXPECT_EQ(rig.terminal.form().macro_text, "sendln 'x'\n");
    answer = rig.dir.path() / "t.log";
    rig.terminal.start_log_dialog();
    EXPECT_TRUE(rig.terminal.state().logging);
    EXPECT_EQ(rig.terminal.state().log_path, answer);
    rig.terminal.stop_log();

    // The handlers refer to this test's local variables, so the earlier ones must be back before
    // it returns, or a later dialog would use dead references.
    qv::platform::set_save_dialog_handler(std::move(previous_save));
    qv::platform::set_open_dialog_handler(std::move(previous_open));
}

TEST(TerminalController, MacroOpenReadsRegularFilesUpToItsCapOnAWorker) {
    TerminalRig rig;
    const auto macro = rig.dir.path() / "ok.ttl";
    qv::test::write_file(macro, "sendln 'status'\n");
    const auto oversized = rig.dir.path() / "big.ttl";
    // 16 × 1,048,576 + 1 = 16,777,217 bytes, one byte over the cap.
    qv::test::write_file(oversized, std::string((std::size_t{16} << 20) + 1, ';'));
    const auto not_utf8 = rig.dir.path() / "latin1.ttl";
    // The byte E9 opens a three-byte UTF-8 sequence, but a quote follows it, so the text is
    // invalid.
    qv::test::write_file(not_utf8, "sendln '\xe9'\n");
    const auto zeros = rig.dir.path() / "zeros.ttl";
    // The link itself is harmless to look at; what it leads to has no end. The type check must
    // therefore follow the link.
    std::filesystem::create_symlink("/dev/zero", zeros);
    struct Case {
        std::filesystem::path path;
        std::string text;  // the editor's text after the read
        std::string message;
        LogLevel level;
    };
    const Case cases[] = {
        {macro, "sendln 'status'\n", "Loaded Tera Term macro " + macro.string() + ".", LogLevel::Success},
        {oversized, "kept", "Unable to load " + oversized.string() + ": larger than 16 MiB", LogLevel::Error},
        {not_utf8, "kept", "Unable to load " + not_utf8.string() + ": stream did not contain valid UTF-8", LogLevel::Error},
        // Without end, so never read at all.
        {zeros, "kept", "Unable to load " + zeros.string() + ": not a regular file", LogLevel::Error},
        {"/dev/zero", "kept", "Unable to load /dev/zero: not a regular file", LogLevel::Error},
        {rig.dir.path() / "missing.ttl", "kept",
         "Unable to load " + (rig.dir.path() / "missing.ttl").string() + ": No such file or directory", LogLevel::Error},
    };
    // The cases share one rig and one activity log. Each message carries its own path, so an entry
    // from an earlier case cannot satisfy a later one.
    for (const auto& c : cases) {
        rig.terminal.form().macro_text = "kept";
        rig.terminal.load_macro(c.path);
        // The window thread only started the read; the text arrives with a later frame.
        EXPECT_TRUE(rig.terminal.macro_file_reading()) << c.path;
        // Nothing is connected here, so the pending read alone must ask for fast frames; a frame
        // is what collects its result.
        EXPECT_TRUE(rig.terminal.wants_fast_frames()) << c.path;
        EXPECT_TRUE(rig.terminal.form().macro_text == "kept") << c.path;
        ASSERT_TRUE(rig.frames_until([&] { return !rig.terminal.macro_file_reading(); })) << c.path;
        EXPECT_TRUE(rig.terminal.form().macro_text == c.text) << c.path;
        EXPECT_TRUE(rig.logged(c.message, c.level)) << c.message;
    }
}
