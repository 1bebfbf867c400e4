/*
 * Connection threads enter through dispatch_to_ui, which queues an envelope and blocks on a
 * one-shot receiver; the UI thread enters through pump_agent_link, which drains the queue and
 * refuses, executes or defers each command. At a timeout both sides race on the shared state cell,
 * and whichever moves it away from Queued first decides whether the command runs. Deferred replies
 * stay in DeferredAnswers until the UI thread calls forward.
 */
#include "agent/command_handoff.h"

namespace qv::agent {

bool AgentCommandEnvelope::claim() {
    if (!state) return true;
    EnvelopeState expected = EnvelopeState::Queued;
    // Fails once the waiter has stored Withdrawn, and also on a second claim, since Taken is no
    // longer Queued.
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
    // Shared ownership, because the envelope can stay queued after this call has timed out and
    // returned.
    auto state = std::make_shared<std::atomic<EnvelopeState>>(EnvelopeState::Queued);
    AgentCommandEnvelope envelope{std::move(reply_sender), std::move(command),
                                  platform::monotonic_now() + ENVELOPE_DEADLINE, state};
    if (sender.try_send(std::move(envelope)) != platform::TrySend::Sent) return agent_bridge_busy_reply();
    if (context.on_enqueue) context.on_enqueue();

    auto reply = reply_receiver.recv_timeout(context.timing.reply_wait);
    if (reply.has_value()) return std::move(*reply.value);
    // The sender was destroyed unsent, so no reply can come and further waiting would be
    // pointless.
    if (reply.disconnected()) return agent_command_timeout_reply();

    // Still waiting in the queue: withdraw it, so the agent's 504 means it never runs.
    EnvelopeState expected = EnvelopeState::Queued;
    // The strong form is needed: a spurious failure would look like a taken command and start the
    // second wait. With the default timings a caller blocks for at most about 10 s plus 2 s.
    if (state->compare_exchange_strong(expected, EnvelopeState::Withdrawn)) return agent_command_timeout_reply();
    // The UI thread has it in hand; its answer follows within the frame.
    auto late = reply_receiver.recv_timeout(context.timing.taken_grace);
    if (late.has_value()) return std::move(*late.value);
    return agent_command_timeout_reply();
}

void DeferredAnswers::hold(platform::OneshotReceiver<AgentReply> answer, ReplySender reply) {
    held_.push_back(Held{std::move(answer), std::move(reply), std::nullopt});
}

std::size_t DeferredAnswers::forward(const std::function<void()>& republish) {
    // Finished entries are moved out first, so republish runs once and before the first reply
    // leaves.
    std::vector<Held> ready;
    std::erase_if(held_, [&](Held& held) {
        if (!held.reply.receiver_alive()) return true;  // its waiter gave up: the answerer may stop
        auto answer = held.answer.try_recv();
        if (answer.empty()) return false;
        // An answerer that dropped its sender leaves reply_value empty; the entry still moves to
        // `ready`, and its reply sender is destroyed with that vector, which releases the waiter.
        if (answer.has_value()) held.reply_value = std::move(*answer.value);
        ready.push_back(std::move(held));
        return true;
    });
    if (ready.empty()) return 0;
    if (republish) republish();
    std::size_t sent = 0;
    for (Held& held : ready)
        if (held.reply_value && held.reply.send(std::move(*held.reply_value))) ++sent;
    return sent;
}

bool board_control_too_late(platform::MonotonicInstant deadline, platform::MonotonicInstant now) {
    // With a 10 s deadline and a 9 s minimum, a command taken 0.5 s after queueing has 9.5 s left
    // and passes; at 1.5 s it has 8.5 s and is refused. Exactly 9 s left still passes.
    return deadline <= now || deadline - now < DE1_MINIMUM_TIME_LEFT;
}

AgentReply de1_stale_request_reply() {
    return http::failure_reply(504, "de1_stale_request_not_dispatched",
                               "DE1 request waited too long; no hardware command was started.");
}

std::size_t answer_queued_commands(CommandReceiver& receiver, AgentCommandExecutor& executor,
                                   const MonotonicClockFn& now) {
    std::vector<AgentCommandEnvelope> frame;
    frame.reserve(ENVELOPES_PER_FRAME);
    while (frame.size() < ENVELOPES_PER_FRAME) {
        auto next = receiver.try_recv();
        if (!next.has_value()) break;  // empty or disconnected: either way this frame's list is complete
        frame.push_back(std::move(*next));
    }
    for (AgentCommandEnvelope& envelope : frame) {
        // Claimed only when its turn comes, not when drained, so a waiter can still withdraw while
        // earlier commands of the frame run.
        if (!envelope.claim()) continue;  // its agent was already told it did not run
        if (std::holds_alternative<command::De1Control>(envelope.command) &&
            board_control_too_late(envelope.deadline, now())) {
            (void)envelope.reply_sender.send(de1_stale_request_reply());
            continue;
        }
        if (DeferredAnswers* deferred = executor.deferred_answers()) {
            // If the executor declines, this pair is simply dropped and the envelope's own sender
            // is still there for execute below.
            auto [held, answer] = platform::make_oneshot<AgentReply>();
            if (executor.answer_later(envelope.command, held, envelope.deadline)) {
                deferred->hold(std::move(answer), std::move(envelope.reply_sender));
                continue;
            }
        } else if (executor.answer_later(envelope.command, envelope.reply_sender, envelope.deadline)) {
            continue;
        }
        // A waiter that has gone makes the send fail; the command has taken effect regardless.
        (void)envelope.reply_sender.send(executor.execute(std::move(envelope.command), envelope.deadline));
    }
    return frame.size();
}

std::size_t pump_agent_link(AgentLink* link, std::uint8_t tool_flags, AgentCommandExecutor& executor,
                            const MonotonicClockFn& now) {
    if (link == nullptr) return 0;
    link->store_tool_flags(tool_flags);
    return answer_queued_commands(link->commands(), executor, now);
}

}  // namespace qv::agent
