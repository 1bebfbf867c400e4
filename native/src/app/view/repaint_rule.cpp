#include "app/view/repaint_rule.h"

namespace qv::app::view {

bool agent_request_is_recent(const RepaintInputs& in) {
    if (!in.agent_bridge_running || in.agent_last_request_ms == 0) return false;
    if (!in.now_unix_ms) return true;
    // A request stamped in the future (clock set back) counts as one made just now.
    const std::uint64_t age = *in.now_unix_ms > in.agent_last_request_ms ? *in.now_unix_ms - in.agent_last_request_ms : 0;
    return age <= static_cast<std::uint64_t>(AGENT_REQUEST_RECENT_MS);
}

std::chrono::milliseconds next_frame_delay(const RepaintInputs& in) {
    const bool busy = agent_request_is_recent(in) || in.idcode_check_job || in.scan_session || in.scan_running ||
                      in.recording_save_job || in.recording_load_job || in.controller_fast_frames;
    if (busy) return BUSY_FRAME_DELAY;
    return in.agent_activity_shown ? AGENT_ACTIVITY_FRAME_DELAY : IDLE_FRAME_DELAY;
}

}  // namespace qv::app::view