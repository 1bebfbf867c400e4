// The step runner against a fake board on a pseudo-terminal: send and expect, consumption of
// matches, stop latency, failed writes and a closed connection.
#include "terminal/macro_parser.h"
#include "terminal/serial_connection.h"
#include "terminal/step_runner.h"

#include "support/pty_board.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::terminal;
using qv::test::PtyBoard;
using qv::test::wait_until;

namespace {

// A board that answers "status" with "OK".
struct BoardRig {
    // Members are destroyed in reverse order, so the connection goes first and the board's end of
    // the line outlives it. Keep the board declared above the connection.
    PtyBoard board;
    std::shared_ptr<ReceivedText> received = std::make_shared<ReceivedText>();
    // Empty when the port could not be opened. The constructor cannot fail a test by itself, so a
    // test checks this member before it uses the rig.
    std::optional<SerialConnection> connection;

    BoardRig() {
        // The reply holds "OK" exactly once, which the test of two expects relies on. For a line
        // other than "status" the callback returns an empty string.
        board.answer_lines([](const std::string& line) { return line == "status" ? std::string("OK\r\n> ") : std::string(); });
        auto opened = SerialConnection::open(board.port_path(), 115200, received);
        if (opened.ok()) connection.emplace(std::move(opened.value()));
    }
};

// Collects what the run reports until it stops running. Events are taken out while the run is
// still going, and a second drain follows the wait.
std::vector<TerminalRunEvent> run_to_end(TerminalRun& run) {
    std::vector<TerminalRunEvent> events;
    wait_until([&] {
        while (auto e = run.events().try_recv()) events.push_back(std::move(*e));
        // Read after the drain above: an event sent between that drain and the end of the run is
        // still picked up by the drain after the wait.
        return !run.running();
    });
    while (auto e = run.events().try_recv()) events.push_back(std::move(*e));
    return events;
}

// Walks backwards, so the newest event of type T wins, and null means that there was none. The
// pointer leads into the given vector: keep the vector alive and unchanged while using it.
template <typename T>
const T* last_of(const std::vector<TerminalRunEvent>& events) {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (auto* e = std::get_if<T>(&*it)) return e;
    return nullptr;
}

}  // namespace

TEST(StepRunner, SendlnStatusThenWaitOkCompletes) {
    BoardRig rig;
    ASSERT_TRUE(rig.connection);
    auto steps = parse_macro_steps("sendln 'status'\nwait 'OK' 2000\n");
    ASSERT_TRUE(steps.ok());
    auto run = TerminalRun::start(std::move(steps.value()), rig.connection->transmitter(), rig.received);
    ASSERT_TRUE(run);
    const auto events = run_to_end(*run);
    EXPECT_EQ(last_of<run_event::Failed>(events), nullptr);
    ASSERT_NE(last_of<run_event::Finished>(events), nullptr);
    ASSERT_NE(last_of<run_event::Sent>(events), nullptr);
    // The event carries the text of the step without its line ending, while the board below sees
    // the CR LF that sendln adds.
    EXPECT_EQ(last_of<run_event::Sent>(events)->text, "status");
    EXPECT_EQ(rig.board.received_by_board(), "status\r\n");
}

TEST(StepRunner, EachExpectNeedsItsOwnOccurrence) {
    BoardRig rig;
    ASSERT_TRUE(rig.connection);
    // Step 1 takes the single "OK" of the reply. Step 2 may only look behind that match, finds
    // nothing and times out after its own 300 ms, not the 2000 ms of step 1. If matches were not
    // consumed, both expects would succeed on the same two bytes.
    std::vector<TerminalStep> steps{SendStep{"status", true}, ExpectStep{2000, "OK"}, ExpectStep{300, "OK"}};
    auto run = TerminalRun::start(std::move(steps), rig.connection->transmitter(), rig.received);
    const auto events = run_to_end(*run);
    const auto* failed = last_of<run_event::Failed>(events);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->code, "expect_timeout");
    // Step numbers in events count from 0, so 2 is the second expect.
    EXPECT_EQ(failed->step, 2u);
    EXPECT_EQ(failed->message, "Timed out after 300 ms waiting for terminal pattern 'OK'");
    EXPECT_EQ(last_of<run_event::Finished>(events), nullptr);
}

TEST(StepRunner, StopDuringALongDelayEndsWithinAFewPolls) {
    BoardRig rig;
    ASSERT_TRUE(rig.connection);
    auto run = TerminalRun::start({DelayStep{10000}}, rig.connection->transmitter(), rig.received);
    // Waiting for a first event proves that the run is under way before it is stopped. The
    // predicate takes that event out of the queue, which is harmless as the test reads no events
    // later.
    ASSERT_TRUE(wait_until([&] { return run->events().try_recv().has_value(); }));  // Progress
    const auto start = std::chrono::steady_clock::now();
    run->stop_and_join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));  // about one 10 ms poll; slack for a loaded machine
}

TEST(StepRunner, EndStopsTheRunAndMessagesBecomeLogEvents) {
    BoardRig rig;
    ASSERT_TRUE(rig.connection);
    auto steps = parse_macro_steps("logwrite 'boot done'\nsend 'a'\nend\nsend 'b'");
    auto run = TerminalRun::start(std::move(steps.value()), rig.connection->transmitter(), rig.received);
    const auto events = run_to_end(*run);
    ASSERT_NE(last_of<run_event::Log>(events), nullptr);
    EXPECT_EQ(last_of<run_event::Log>(events)->text, "boot done");
    // Reaching "end" counts as a normal finish, although a step is left over.
    EXPECT_NE(last_of<run_event::Finished>(events), nullptr);
    // The board reads on its own thread: give it the time to take what reached the port.
    EXPECT_TRUE(wait_until([&] { return rig.board.received_by_board() == "a"; }));
    // A stray "b" would arrive a moment after the "a". Without this pause the last check could
    // pass before it got there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rig.board.received_by_board(), "a");
}

TEST(StepRunner, AWriteThatNeverReachesThePortFailsTheStep) {
    BoardRig rig;
    ASSERT_TRUE(rig.connection);
    rig.board.close_master();  // the cable is pulled: the port refuses the bytes
    auto run = TerminalRun::start({SendStep{"status", true}, SendStep{"never", true}}, rig.connection->transmitter(), rig.received);
    const auto events = run_to_end(*run);
    const auto* failed = last_of<run_event::Failed>(events);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->code, "send_failed");
    // The second send must not be tried after the first has failed. Since the newest Failed event
    // is the one examined, a later failure of step 1 would show up here.
    EXPECT_EQ(failed->step, 0u);
    // The 8 bytes are the 6 of "status" plus CR LF, so the count covers the line ending too.
    EXPECT_EQ(failed->message, "Serial write failed: 0 of 8 byte(s) reached the port");
    EXPECT_EQ(last_of<run_event::Sent>(events), nullptr);
}

TEST(StepRunner, AClosedConnectionFailsTheNextSend) {
    BoardRig rig;
    ASSERT_TRUE(rig.connection);
    // Taken before the close, so the run starts with a sender whose connection has already ended.
    auto transmitter = rig.connection->transmitter();
    rig.connection->close();
    auto run = TerminalRun::start({SendStep{"x", false}}, transmitter, rig.received);
    const auto events = run_to_end(*run);
    const auto* failed = last_of<run_event::Failed>(events);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->code, "send_failed");
    // The code is the same as for a refused write, but the message differs: here the bytes are
    // turned down before any write to the port, so no byte count appears.
    EXPECT_EQ(failed->message, "sending on a disconnected channel");
}

TEST(StepRunner, DelaysAndTimeOutsBeyondTheClocksRangeWaitUntilStopped) {
    BoardRig rig;
    ASSERT_TRUE(rig.connection);
    // Past the clock's range in nanoseconds a deadline that wrapped would lie in the past: the
    // delay ended at once and the wait failed with a false time-out.
    for (const char* source : {"mpause 9223372036854\nlogwrite 'after'", "pause 18446744073709551615\nlogwrite 'after'",
                               "wait 'never' 9223372036855", "wait 'never' 18446744073709551615"}) {
        // In milliseconds, 9223372036854 just fits a signed 64-bit count of nanoseconds, with less
        // than 1 ms to spare, so adding the current time overflows. 9223372036855 does not fit
        // even before the addition, and 18446744073709551615 is the largest unsigned 64-bit value.
        auto steps = parse_macro_steps(source);
        ASSERT_TRUE(steps.ok()) << source;
        auto run = TerminalRun::start(std::move(steps.value()), rig.connection->transmitter(), rig.received);
        ASSERT_TRUE(run);
        // Long enough for a wrapped deadline to show itself: such a run would have ended by the
        // time its state is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(run->running()) << source;
        run->stop_and_join();
        // Drained only after the join, when the run can add no more events.
        std::vector<TerminalRunEvent> events;
        while (auto e = run->events().try_recv()) events.push_back(std::move(*e));
        // Being stopped is not reported as a failure. The log check below matters for the two
        // pause sources, whose logwrite would have run had the delay ended early.
        EXPECT_EQ(last_of<run_event::Failed>(events), nullptr) << source;
        EXPECT_EQ(last_of<run_event::Log>(events), nullptr) << source;
    }
}
