#pragma once
// The agent reports answered off the UI thread. A report arriving in a frame is taken from the
// application at once when no other report is being finished (report_work.h) and finished on a
// worker, which sends the reply itself; one that arrives meanwhile waits for the next frame after
// the worker ends, so at most one report's samples are held at a time. Dropping the jobs stops
// the worker and waits for it: its reply is never sent, and its agent hears that the command did
// not finish.

#include "agent/command_handoff.h"
#include "base/result.h"
#include "platform/worker_thread.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace qv::app {

class AgentController;

class ReportJobs {
public:
    ReportJobs() = default;
    ~ReportJobs();
    ReportJobs(const ReportJobs&) = delete;
    ReportJobs& operator=(const ReportJobs&) = delete;

    // UI thread: a report to answer, taken from the agent's targets now or after the report in hand.
    void queue(const AgentController& agent, agent::ReplySender reply);
    // UI thread, every frame: lets a finished worker go and starts the next report waiting.
    void poll(const AgentController& agent);
    // Stops the worker and waits for it; the waiting reports are dropped unanswered.
    void stop();

    bool idle() const { return !worker_ && waiting_.empty(); }

private:
    std::deque<agent::ReplySender> waiting_;
    std::optional<platform::WorkerThread<Unit>> worker_;
};

}  // namespace qv::app
