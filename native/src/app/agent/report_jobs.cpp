#include "app/agent/report_jobs.h"

#include "app/agent/agent_controller.h"
#include "app/agent/report_work.h"
#include "app/frame/ui_waker.h"
#include "platform/memory_advice.h"

namespace qv::app {

namespace {

struct ReportJob {
    ReportWork work;
    agent::ReplySender reply;
};

Unit finish_report_job(ReportJob job, const platform::WorkerFlags& flags) {
    if (auto document = finish_report(std::move(job.work), flags.stop_requested.get()))
        (void)job.reply.send(agent::http::AgentReply{200, std::move(*document)});
    // The report read every retained sample: many small blocks the allocator would keep.
    platform::release_free_heap();
    // The next report waiting starts in the frame this wakes.
    if (!flags.stop_was_requested()) wake_ui();
    return Unit{};
}

}  // namespace

ReportJobs::~ReportJobs() { stop(); }

void ReportJobs::queue(const AgentController& agent, agent::ReplySender reply) {
    waiting_.push_back(std::move(reply));
    poll(agent);
}

void ReportJobs::poll(const AgentController& agent) {
    if (worker_ && worker_->flags().is_running()) return;
    worker_.reset();  // ended: joined at once
    while (!waiting_.empty()) {
        agent::ReplySender reply = std::move(waiting_.front());
        waiting_.pop_front();
        if (!reply.receiver_alive()) continue;  // its agent gave up waiting
        worker_.emplace();
        auto started = worker_->start(ReportJob{agent.take_report_work(), std::move(reply)}, finish_report_job);
        if (started) return;
        // No thread to be had: answer on this one rather than not at all.
        worker_.reset();
        ReportJob job = std::move(started.error().payload);
        if (auto document = finish_report(std::move(job.work)))
            (void)job.reply.send(agent::http::AgentReply{200, std::move(*document)});
    }
}

void ReportJobs::stop() {
    waiting_.clear();
    worker_.reset();  // asks the worker to stop and waits for it
}

}  // namespace qv::app
