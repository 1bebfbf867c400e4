/*
 * Carries out a list of terminal steps in order on a worker thread and tells the owner how far it
 * got through an event channel. Text to send travels as a block over the transmit channel, and the
 * outcome comes back on a one-shot made for that block. Expected text is looked up in the received
 * buffer shared with the reader side. One shared atomic flag joins owner and worker: clearing it
 * from outside ends the waits at their next poll, and the worker clears it itself when the run is
 * over.
 */
#include "terminal/step_runner.h"

#include "base/saturating.h"
#include "platform/clock.h"

#include <system_error>

namespace qv::terminal {
namespace {

// Next is also what a wait returns when the flag was cleared under it; the loop condition in
// run_terminal_steps then ends the run, so a stop is not counted as a failure.
enum class StepEnd { Next, EndRun, Failed };

struct Runner {
    RunnerLinks links;
    // Moved only by a successful expect, so output that arrives during a send or delay is still
    // there for the next expect to find.
    std::uint64_t search_from = 0;  // stream position where the next expect search begins

    bool live() const { return links.run_flag->load(); }

    void fail(std::string message, std::string code, std::uint64_t step) {
        links.events.send(run_event::Failed{std::move(message), std::move(code), step});
    }

    // Queues the bytes and waits until the reader has written them, so a lost write fails the
    // step rather than being reported as sent.
    StepEnd send(const SendStep& s, std::uint64_t i) {
        std::string bytes = s.text;
        if (s.newline) bytes += "\r\n";
        auto [report_send, report_recv] = platform::make_oneshot<WriteReport>();
        // Taken before the bytes are moved into the block; "ls" with a line end counts 4.
        const std::size_t total = bytes.size();
        if (!links.transmit.send(TxBlock{std::move(bytes), TxOrigin::StepRunner, std::move(report_send), s.text})) {
            fail(std::string(kDisconnectedChannelText), "send_failed", i);
            return StepEnd::Failed;
        }
        while (true) {
            auto report = report_recv.recv_timeout(kRunnerPoll);
            if (report.disconnected()) {  // the reader ended with the block still queued
                fail(std::string(kDisconnectedChannelText), "send_failed", i);
                return StepEnd::Failed;
            }
            // With neither a disconnect nor a value the 10 ms poll merely ran out, and the loop
            // looks at the flag before it waits again.
            if (report.has_value()) {
                if (!report->complete()) {
                    fail("Serial write failed: " + std::to_string(report->written) + " of " + std::to_string(total) +
                             " byte(s) reached the port",
                         "send_failed", i);
                    return StepEnd::Failed;
                }
                break;
            }
            // The block stays queued, so it may still be written after this return; no Sent event
            // follows.
            if (!live()) return StepEnd::Next;  // stopped while the write was pending
        }
        links.events.send(run_event::Sent{s.text});
        return StepEnd::Next;
    }

    // Sleeps in 10 ms slices so that a stop need not wait out a long delay. The length is rounded
    // up to whole slices: 25 ms takes three, about 30 ms.
    StepEnd delay(const DelayStep& s) {
        const auto deadline = base::sat_after_ms(platform::monotonic_now(), s.milliseconds);
        while (live() && platform::monotonic_now() < deadline) std::this_thread::sleep_for(kRunnerPoll);
        return StepEnd::Next;
    }

    StepEnd expect(const ExpectStep& s, std::uint64_t i) {
        const auto deadline = base::sat_after_ms(platform::monotonic_now(), s.timeout_ms);
        while (live()) {
            // The deadline is tested before the search, so a time-out of 0 fails at once even if
            // the text has already arrived.
            if (platform::monotonic_now() >= deadline) {
                fail("Timed out after " + std::to_string(s.timeout_ms) + " ms waiting for terminal pattern '" + s.text + "'",
                     "expect_timeout", i);
                return StepEnd::Failed;
            }
            if (const auto end = links.received->find(search_from, s.text)) {
                search_from = *end;
                return StepEnd::Next;
            }
            std::this_thread::sleep_for(kRunnerPoll);
        }
        return StepEnd::Next;
    }
};

}  // namespace

void run_terminal_steps(std::vector<TerminalStep> steps, RunnerLinks links) {
    Runner runner{std::move(links)};
    const std::uint64_t count = steps.size();
    bool failed = false;
    for (std::uint64_t i = 0; i < count && runner.live(); ++i) {
        runner.links.events.send(run_event::Progress{i, count});
        StepEnd end = StepEnd::Next;
        const TerminalStep& step = steps[i];
        if (const auto* s = std::get_if<SendStep>(&step)) {
            end = runner.send(*s, i);
        } else if (const auto* d = std::get_if<DelayStep>(&step)) {
            end = runner.delay(*d);
        } else if (const auto* e = std::get_if<ExpectStep>(&step)) {
            end = runner.expect(*e, i);
        } else if (const auto* m = std::get_if<MessageStep>(&step)) {
            runner.links.events.send(run_event::Log{m->text});
        } else {
            end = StepEnd::EndRun;
        }
        if (end == StepEnd::Failed) failed = true;
        if (end != StepEnd::Next) break;
    }
    // Cleared before Finished goes out, so an owner that has received Finished finds running()
    // false. A stopped run and an empty step list also end in Finished.
    runner.links.run_flag->store(false);
    if (!failed) runner.links.events.send(run_event::Finished{});
}

std::unique_ptr<TerminalRun> TerminalRun::start(std::vector<TerminalStep> steps, platform::Sender<TxBlock> transmit,
                                                std::shared_ptr<ReceivedText> received) {
    auto flag = std::make_shared<std::atomic<bool>>(true);
    auto [event_send, event_recv] = platform::make_channel<TerminalRunEvent>();
    // Built before the thread, so when std::thread throws, the destructor meets a worker that is
    // not joinable and skips the join.
    std::unique_ptr<TerminalRun> run(new TerminalRun(std::move(event_recv), flag));
    RunnerLinks links{std::move(transmit), std::move(event_send), std::move(received), flag};
    try {
        run->worker_ = std::thread([steps = std::move(steps), links = std::move(links)]() mutable {
            run_terminal_steps(std::move(steps), std::move(links));
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return run;
}

// Can be called again, since joinable() is false after the first join. It must not be called from
// the worker itself, which cannot join its own thread.
void TerminalRun::stop_and_join() {
    run_flag_->store(false);
    if (worker_.joinable()) worker_.join();
}

// Destroying a std::thread that is still joinable terminates the process, hence the join here.
TerminalRun::~TerminalRun() { stop_and_join(); }

}  // namespace qv::terminal
