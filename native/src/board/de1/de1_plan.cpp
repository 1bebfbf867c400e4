/*
 * Turns an action into the ordered frames of one run. The session state is checked first and the
 * request built or, for a recover, taken from the pending one; the plan then puts precondition
 * queries before it and read-only queries after it. Expected replies attached to a step make the
 * script stop there on any other answer. Tags are drawn as the frames are built, so a plan that
 * fails halfway has still used some up, while the rest of the session is left for the caller to
 * update.
 */
#include "board/de1/de1_plan.h"

namespace qv::board::de1 {
namespace {

using Kind = De1Step::Kind;

// The script compares whole encoded frames, so every field given here has to match the board's
// answer, the tag of the query included.
SessionFrame reply(std::uint8_t op, std::uint64_t session, std::uint64_t tag, std::uint32_t value, std::uint32_t sequence) {
    return {.session = session, .tag = tag, .value = value, .sequence = sequence, .opcode = op,
            .direction = Direction::FromBoard};
}

// The request an action sends, with its tags drawn; a recover takes the pending request as it is.
Result<SessionFrame, std::string> request_of(De1Session& s, De1Action action, std::uint8_t control) {
    // Tested before any tag is drawn. Past this point only Recover can see a pending request, so
    // the other cases need not look for one.
    if (action != De1Action::Recover && s.pending)
        return err(std::string("DE1 outcome pending; only read-only recover is permitted. Do not retry the command."));
    switch (action) {
        case De1Action::Recover:
            if (!s.pending) return err(std::string("DE1 has no pending outcome to recover."));
            return *s.pending;
        case De1Action::Initialize:
        case De1Action::Reinitialize: {
            // A binding alone is enough to refuse, even if that initialize was never confirmed;
            // Reinitialize asks for a confirmed session instead.
            if (action == De1Action::Initialize && s.binding)
                return err(std::string("DE1 initialization was already attempted; no implicit rebind."));
            if (action == De1Action::Reinitialize && !s.confirmed)
                return err(std::string(
                    "DE1 reinitialize requires a previously confirmed session and no pending outcome."));
            // The session number and the request tag come from the same pool, so they are nonzero
            // and differ from each other.
            auto session = new_de1_session_tag(s);
            if (!session) return err(std::move(session.error()));
            auto tag = new_de1_session_tag(s);
            if (!tag) return err(std::move(tag.error()));
            return SessionFrame{.session = *session, .tag = *tag, .opcode = opcode::Initialize};
        }
        case De1Action::ReadStatus:
        case De1Action::WriteControl:
        case De1Action::ClearErrors: {
            if (!s.confirmed) return err(std::string("Initialize session-v2 on a fresh unbound target first."));
            // At 0xFFFFFFFE the next command still gets 0xFFFFFFFF; one more would wrap to 0,
            // which frame validation refuses for a command.
            if (s.sequence == 0xFFFFFFFF) return err(std::string("DE1 sequence exhausted; no wrap."));
            auto tag = new_de1_session_tag(s);
            if (!tag) return err(std::move(tag.error()));
            SessionFrame request{.session = s.session, .tag = *tag, .value = 1, .sequence = s.sequence + 1};
            request.opcode = action == De1Action::ReadStatus    ? opcode::ReadStatus
                             : action == De1Action::ClearErrors ? opcode::ClearErrors
                                                                : opcode::WriteControl;
            // Bit 31 marks the value and the low byte carries the control: 0xE3 becomes
            // 0x800000E3.
            if (action == De1Action::WriteControl) request.value = 0x80000000u | control;
            return request;
        }
    }
    return err(std::string("DE1 has no pending outcome to recover."));
}

}  // namespace

Result<De1Plan, std::string> plan_de1_action(De1Session& s, De1Action action, std::uint8_t control) {
    auto request = request_of(s, action, control);
    if (!request) return err(std::move(request.error()));
    const bool recover = action == De1Action::Recover;
    const bool initialize = request->opcode == opcode::Initialize;
    const std::uint64_t session = request->session;
    const std::uint32_t seq = s.sequence;

    De1Plan plan{.steps = {},
                 .request = *request, .previous_session = s.session, .recover = recover,
                 .was_confirmed = initialize && s.confirmed};
    std::string failure;
    // The returned pointer leads into plan.steps and dies with the next push_back, so the expected
    // replies must be filled in before another step is added. Null means that no tag could be
    // drawn and failure holds the reason.
    auto query = [&](std::uint8_t op) -> De1Step* {
        auto tag = new_de1_session_tag(s);
        if (!tag) {
            failure = tag.error();
            return nullptr;
        }
        const std::uint64_t frame_session = op == opcode::Discover ? 0 : session;
        plan.steps.push_back({Kind::Query, SessionFrame{.session = frame_session, .tag = *tag, .opcode = op}, {}});
        return &plan.steps.back();
    };

    De1Step* discover = query(opcode::Discover);
    if (!discover) return err(std::move(failure));
    const std::uint64_t t = discover->frame.tag;
    if (initialize && !recover) {
        // Session 0 is required here, so a target that still reports a session stops the run
        // before INITIALIZE is shifted.
        discover->expected = {reply(opcode::Discover, 0, t, kDesignIdentity, 0)};
    } else if (initialize) {
        discover->expected = {reply(opcode::Discover, session, t, kDesignIdentity, 0)};
    } else {
        discover->expected = {reply(opcode::Discover, session, t, kDesignIdentity, seq)};
        // The command may or may not have reached the board. With 4 confirmed and 5 pending, a
        // reply carrying either sequence lets the recovery go on.
        if (recover) discover->expected.push_back(reply(opcode::Discover, session, t, kDesignIdentity, request->sequence));
    }
    if (initialize && !recover) {
        plan.steps.push_back({Kind::Query, *request, {reply(opcode::Initialize, session, request->tag, 0, 0)}});
    }
    if (!initialize && !recover) {
        De1Step* state = query(opcode::State);
        if (!state) return err(std::move(failure));
        state->expected = {reply(opcode::State, session, state->frame.tag, kStateAlive, seq)};
        // A set error bit stops the other commands here, but must not stop the one that clears it.
        if (request->opcode == opcode::ClearErrors)
            state->expected.push_back(reply(opcode::State, session, state->frame.tag, kStateAlive | kStateError, seq));
        plan.steps.push_back({Kind::Shift, *request, {}});
    }
    // These queries have no expected replies, so the script prints what comes back and leaves the
    // judgement to the host. Each draws its own tag, which lets a reply be tied to its query.
    for (std::uint8_t op : {opcode::State, opcode::Result, opcode::State})
        if (!query(op)) return err(std::move(failure));
    return plan;
}

}  // namespace qv::board::de1
