#pragma once
// One MCU debug session as the UI thread holds it: the worker thread, the request channel to it
// and the event channel on which it reports its connect outcome. A request waits at most three
// seconds for its reply; closing waits for the worker to finish what was queued and end.

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "debug/mcu_probe_library.h"
#include "debug/mcu_protocol.h"
#include "platform/channel.h"

namespace qv::debug {

// Ended: the connection ended by itself after Connected (openocd exited); the session stays until
// the operator disconnects, saying why.
enum class McuSessionPhase : std::uint8_t { Connecting, Connected, Failed, Ended };

struct McuSessionStatus {
    McuSessionPhase phase = McuSessionPhase::Connecting;
    std::size_t cores = 0;  // while Connected
    std::string error;      // while Failed or Ended
};

inline constexpr std::chrono::milliseconds kMcuReplyWait{3000};

struct McuSession {
    platform::Sender<McuRequestEnvelope> requests;
    platform::Receiver<McuSessionEvent> events;
    std::string core_type;
    std::string probe_label;
    McuSessionStatus status;
    std::thread worker;

    McuSession(platform::Sender<McuRequestEnvelope> request_sender, platform::Receiver<McuSessionEvent> event_receiver,
               std::string core, std::string label);
    McuSession(McuSession&&) noexcept = default;
    McuSession& operator=(McuSession&& other) noexcept;
    // A session dropped without close_mcu_session is closed here, so its worker never outlives it.
    ~McuSession();
};

// Starts the worker for the probe and core type; the session is Connecting.
McuSession start_mcu_session(const DebugProbeEntry& probe, const std::string& core_type, McuProbeLibrary library);

// Takes the connect outcome without waiting, once: Connecting becomes Connected or Failed ("The
// debug thread stopped." when the worker ended without one). True when the phase changed.
bool take_mcu_connect_outcome(McuSession& session);

// Takes the worker's report that a Connected session's connection ended by itself, without
// waiting: the session becomes Ended with the reason. True when the phase changed.
bool take_mcu_session_end(McuSession& session);

// Sends one request and waits for its reply. The errors are English only.
Result<McuReply, std::string> mcu_request(McuSession& session, McuRequest request,
                                          std::chrono::milliseconds wait = kMcuReplyWait);
// The same over a clone of a Connected session's request channel, from any thread: the worker
// serves requests one at a time whichever thread sent them.
Result<McuReply, std::string> mcu_request(platform::Sender<McuRequestEnvelope>& requests, McuRequest request,
                                          std::chrono::milliseconds wait = kMcuReplyWait);

Result<McuCoreState, std::string> read_mcu_core_state(McuSession& session);

// Asks the worker to close and waits until it has ended; a worker that ended by a fault is fine.
void close_mcu_session(McuSession& session);

}  // namespace qv::debug
