#pragma once
// When the frame asks for the next one: quickly while anything is in flight, slowly when idle.

#include <chrono>
#include <cstdint>
#include <optional>

namespace qv::app::view {

inline constexpr std::chrono::milliseconds BUSY_FRAME_DELAY{16};
inline constexpr std::chrono::milliseconds IDLE_FRAME_DELAY{250};
inline constexpr std::int64_t AGENT_REQUEST_RECENT_MS = 10'000;

struct RepaintInputs {
    // Agent Bridge: present while it runs; its last recorded request, 0 for none.
    bool agent_bridge_running = false;
    std::uint64_t agent_last_request_ms = 0;
    // Milliseconds since 1970 now; absent when the clock reads earlier than 1970.
    std::optional<std::uint64_t> now_unix_ms;

    bool idcode_check_job = false;
    bool scan_session = false;
    bool scan_running = false;
    bool recording_save_job = false;
    bool recording_load_job = false;
    // A controller wants fast frames (a terminal connection or run, ...).
    bool controller_fast_frames = false;
    // The agent activity overlay shows a row: it fades and scrolls at least 20 frames a second.
    bool agent_activity_shown = false;
};

inline constexpr std::chrono::milliseconds AGENT_ACTIVITY_FRAME_DELAY{50};

bool agent_request_is_recent(const RepaintInputs& in);
std::chrono::milliseconds next_frame_delay(const RepaintInputs& in);

}  // namespace qv::app::view