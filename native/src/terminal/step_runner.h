#pragma once
// The step runner: executes a macro's or workflow's steps against the live connection on its own
// thread (send, wait, expect) and reports to the UI thread through an event channel.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/channel.h"
#include "terminal/received_text.h"
#include "terminal/serial_reader.h"
#include "terminal/terminal_step.h"

namespace qv::terminal {

inline constexpr std::chrono::milliseconds kRunnerPoll{10};

inline constexpr std::string_view kDisconnectedChannelText = "sending on a disconnected channel";

struct RunnerLinks {
    platform::Sender<TxBlock> transmit;
    platform::Sender<TerminalRunEvent> events;
    std::shared_ptr<ReceivedText> received;
    std::shared_ptr<std::atomic<bool>> run_flag;
};

// The worker body: each step in order until the end, an End step, a failure or a cleared flag.
// Clears the flag at its end: after sending Failed, before sending Finished.
void run_terminal_steps(std::vector<TerminalStep> steps, RunnerLinks links);

// A run in progress as the UI thread holds it.
class TerminalRun {
public:
    // Starts the worker; nullptr when the thread cannot be started.
    static std::unique_ptr<TerminalRun> start(std::vector<TerminalStep> steps, platform::Sender<TxBlock> transmit,
                                              std::shared_ptr<ReceivedText> received);
    ~TerminalRun();

    bool running() const { return run_flag_->load(); }
    platform::Receiver<TerminalRunEvent>& events() { return events_; }
    // Clears the flag and waits for the worker (about one 10 ms poll).
    void stop_and_join();

private:
    TerminalRun(platform::Receiver<TerminalRunEvent> events, std::shared_ptr<std::atomic<bool>> flag)
        : events_(std::move(events)), run_flag_(std::move(flag)) {}
    platform::Receiver<TerminalRunEvent> events_;
    std::shared_ptr<std::atomic<bool>> run_flag_;
    std::thread worker_;
};

}  // namespace qv::terminal
