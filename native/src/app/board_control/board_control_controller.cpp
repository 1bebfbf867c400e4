#include "app/board_control/board_control_controller.h"

#include "agent/http/agent_reply.h"
#include "app/frame/frame_context.h"
#include "board/de1/de1_control.h"
#include "platform/thread_name.h"

#include <chrono>
#include <thread>

namespace qv::app {

void BoardControlController::start(De1RunRequest request, backends::CableLeaseToken lease, agent::ReplySender reply) {
    auto [sender, receiver] = platform::make_oneshot<Outcome>();
    // The worker ends by itself within the request's deadline (the tool run is bounded by it),
    // so it is not joined: a window that closes meanwhile does not wait for it.
    std::thread([session = session_, request = std::move(request), lease = std::move(lease),
                 sender = std::move(sender)]() mutable {
        platform::name_current_thread("quellmar-de1");
        auto ack = board::de1::run_de1_control(session, request.transport, request.action, request.control,
                                               request.deadline, board::de1::system_de1_tools());
        lease.give_back();
        sender.send(Outcome{std::move(session), std::move(ack)});
    }).detach();
    run_ = Run{std::move(receiver), std::move(reply)};
}

void BoardControlController::finish(std::optional<Outcome> outcome) {
    agent::ReplySender reply = std::move(run_->reply);
    run_.reset();
    if (!outcome) {
        (void)reply.send(agent::http::failure_reply(500, "de1_control_failed_outcome_may_be_unknown",
                                                    "DE1 control worker stopped without a result; outcome may be unknown."));
        return;
    }
    // The session first, so a status read after the answer already shows the run.
    session_ = std::move(outcome->session);
    if (!outcome->ack) {
        (void)reply.send(agent::http::failure_reply(500, "de1_control_failed_outcome_may_be_unknown", outcome->ack.error()));
        return;
    }
    const board::de1::De1ControlAck& ack = *outcome->ack;
    (void)reply.send(agent::http::de1_control_reply(ack.protocol_acknowledged, ack.transport_healthy,
                                                    board::de1::serialize_de1_control_ack(ack)));
}

void BoardControlController::finish_waiting() {
    if (!run_) return;
    finish(run_->outcome.recv());
}

void BoardControlController::poll(FrameContext& ctx) {
    if (!run_) return;
    auto outcome = run_->outcome.try_recv();
    if (outcome.empty()) {
        ctx.request_repaint_after(std::chrono::milliseconds(50));
        return;
    }
    finish(std::move(outcome.value));
}

}  // namespace qv::app
