/*
 * Runs one debug session from the UI side: start_mcu_session makes the two channels and the worker
 * thread, the take functions poll the event channel and advance the phase, and mcu_request passes
 * a request to the worker and blocks for its reply. Outcome and end report share one event
 * channel, so each take function reads it only in its own phase: the outcome while Connecting, the
 * end while Connected. Closing queues a Close request and joins the thread.
 */
#include "debug/mcu_session.h"

#include "debug/mcu_worker.h"

namespace qv::debug {

McuSession::McuSession(platform::Sender<McuRequestEnvelope> request_sender,
                       platform::Receiver<McuSessionEvent> event_receiver, std::string core, std::string label)
    : requests(std::move(request_sender)),
      events(std::move(event_receiver)),
      core_type(std::move(core)),
      probe_label(std::move(label)) {}

// The old worker is closed and joined first, because assigning to a std::thread that is still
// joinable terminates the program.
McuSession& McuSession::operator=(McuSession&& other) noexcept {
    if (this != &other) {
        close_mcu_session(*this);
        requests = std::move(other.requests);
        events = std::move(other.events);
        core_type = std::move(other.core_type);
        probe_label = std::move(other.probe_label);
        status = std::move(other.status);
        worker = std::move(other.worker);
    }
    return *this;
}

McuSession::~McuSession() { close_mcu_session(*this); }

McuSession start_mcu_session(const DebugProbeEntry& probe, const std::string& core_type, McuProbeLibrary library) {
    // The connect outcome and, later, the report of an end by itself.
    auto [event_sender, event_receiver] = platform::make_bounded_channel<McuSessionEvent>(2);
    auto [request_sender, request_receiver] = platform::make_channel<McuRequestEnvelope>();
    // Built before its thread exists: if std::thread throws, the destructor finds nothing joinable
    // and returns at once.
    McuSession session(std::move(request_sender), std::move(event_receiver), core_type,
                       backends::debug_probe::probe_label(probe));
    // A thread that cannot be made is a fault of the UI thread itself (std::system_error).
    session.worker = std::thread([events = std::move(event_sender), requests = std::move(request_receiver), probe,
                                  core_type, library = std::move(library)]() mutable {
        // An exception that left a thread's function would terminate the whole process, so it
        // stops here.
        try {
            run_mcu_debug_worker(std::move(events), std::move(requests), std::move(probe), std::move(core_type),
                                 std::move(library));
        } catch (...) {
            // The channels close as the body unwinds; the UI side sees a worker that is gone.
        }
    });
    return session;
}

bool take_mcu_connect_outcome(McuSession& session) {
    if (session.status.phase != McuSessionPhase::Connecting) return false;
    auto event = session.events.try_recv();
    if (event.has_value()) {
        // An event of another type leaves this null, and the session becomes Failed with the
        // general text.
        auto* outcome = std::get_if<McuConnectOutcome>(&*event);
        if (outcome != nullptr && outcome->connected) {
            session.status = {McuSessionPhase::Connected, outcome->cores, {}};
        } else {
            session.status = {McuSessionPhase::Failed, 0,
                              outcome ? std::move(outcome->error) : std::string("The debug thread stopped.")};
        }
        return true;
    }
    if (event.disconnected()) {
        session.status = {McuSessionPhase::Failed, 0, "The debug thread stopped."};
        return true;
    }
    return false;
}

bool take_mcu_session_end(McuSession& session) {
    // While the session is still Connecting, the next event is the connect outcome; reading it
    // here would take it away from take_mcu_connect_outcome.
    if (session.status.phase != McuSessionPhase::Connected) return false;
    auto event = session.events.try_recv();
    if (!event.has_value()) return false;
    auto* ended = std::get_if<McuSessionEnded>(&*event);
    if (ended == nullptr) return false;
    session.status = {McuSessionPhase::Ended, 0, std::move(ended->reason)};
    return true;
}

Result<McuReply, std::string> mcu_request(McuSession& session, McuRequest request, std::chrono::milliseconds wait) {
    // The phase is only what the take functions last recorded, so a request can pass this check
    // after the worker has ended; the channel overload then returns the error.
    if (session.status.phase != McuSessionPhase::Connected) return err(std::string("No MCU is connected."));
    return mcu_request(session.requests, std::move(request), wait);
}

Result<McuReply, std::string> mcu_request(platform::Sender<McuRequestEnvelope>& requests, McuRequest request,
                                          std::chrono::milliseconds wait) {
    auto [reply_sender, reply_receiver] = platform::make_oneshot<McuReply>();
    if (!requests.send(McuRequestEnvelope{std::move(request), std::move(reply_sender)}))
        return err(std::string("The debug session has ended."));
    // Giving up does not cancel the request. The worker still serves it in its turn, and requests
    // queued behind it wait for that.
    auto reply = reply_receiver.recv_timeout(wait);
    if (!reply.has_value()) return err(std::string("The probe did not answer in time."));
    return std::move(*reply.value);
}

Result<McuCoreState, std::string> read_mcu_core_state(McuSession& session) {
    auto reply = mcu_request(session, mcu_requests::ReadCoreState{});
    if (!reply) return err(std::move(reply.error()));
    if (auto* state = std::get_if<mcu_replies::CoreState>(&*reply)) return state->state;
    if (auto* error = std::get_if<mcu_replies::Error>(&*reply)) return err(std::move(error->text));
    return err(std::string("Unexpected reply."));
}

void close_mcu_session(McuSession& session) {
    // Makes a second close harmless, and also the destruction of a moved-from session, whose
    // thread is no longer joinable.
    if (!session.worker.joinable()) return;
    auto [reply_sender, reply_receiver] = platform::make_oneshot<McuReply>();
    // The worker leaves its loop on Close without replying, so the reply receiver is never read.
    // The send result is ignored because a worker that has already ended needs only the join.
    session.requests.send(McuRequestEnvelope{mcu_requests::Close{}, std::move(reply_sender)});
    if (session.worker.joinable()) session.worker.join();
}

}  // namespace qv::debug
