#include "agent/command_handoff.h"

namespace qv::agent {

bool AgentCommandEnvelope::claim() {
    if (!state) return true;
    EnvelopeState expected = EnvelopeState::Queued;
    return state->compare_exchange_strong(expected, EnvelopeState::Taken);
}

AgentReply agent_bridge_busy_reply() {
    return http::failure_reply(503, "agent_bridge_busy", "Quellmar is busy processing agent commands.");
}

AgentReply agent_command_timeout_reply() {
    return http::failure_reply(504, "agent_command_timeout", "Quellmar did not process the command before the timeout.");
}

AgentReply dispatch_to_ui(CommandSender& sender, AgentCommand command, const HandoffContext& context) {
    auto [reply_sender, reply_receiver] = platform::make_oneshot<AgentReply>();
    auto state = std::make_shared<std::atomic<EnvelopeState>>(EnvelopeState::Queued);
    AgentCommandEnvelope envelope{std::move(reply_sender), std::move(command),
                                  platform::monotonic_now() + ENVELOPE_DEADLINE, state};
    if (sender.try_send(std::move(envelope)) != platform::TrySend::Sent) return agent_bridge_busy_reply();
    if (context.on_enqueue) context.on_enqueue();

    auto reply = reply_receiver.recv_timeout(context.timing.reply_wait);
    if (reply.has_value()) return std::move(*reply.value);
    if (reply.disconnected()) return agent_command_timeout_reply();

    // Still waiting in the queue: withdraw it, so the agent's 504 means it never runs.
    EnvelopeState expected = EnvelopeState::Queued;
    if (state->compare_exchange_strong(expected, EnvelopeState::Withdrawn)) return agent_command_timeout_reply();
    // The UI thread has it in hand; its answer follows within the frame.
    auto late = reply_receiver.recv_timeout(context.timing.taken_grace);
    if (late.has_value()) return std::move(*late.value);
    return agent_command_timeout_reply();
}

std::size_t answer_queued_commands(CommandReceiver& receiver, AgentCommandExecutor& executor,
                                   platform::MonotonicInstant now) {
    std::size_t taken = 0;
    while (taken < ENVELOPES_PER_FRAME) {
        auto next = receiver.try_recv();
        if (!next.has_value()) break;
        ++taken;
        AgentCommandEnvelope& envelope = *next;
        if (!envelope.claim()) continue;  // its agent was already told it did not run
        if (std::holds_alternative<command::De1Control>(envelope.command) &&
            (envelope.deadline <= now || envelope.deadline - now < DE1_MINIMUM_TIME_LEFT)) {
            (void)envelope.reply_sender.send(http::failure_reply(
                504, "de1_stale_request_not_dispatched", "DE1 request waited too long; no hardware command was started."));
            continue;
        }
        (void)envelope.reply_sender.send(executor.execute(std::move(envelope.command), envelope.deadline));
    }
    return taken;
}

}  // namespace qv::agent
