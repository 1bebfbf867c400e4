#include "app/view/setup_guide_watch.h"

namespace qv::app::view {

bool keep_setup_guide_request(SetupGuideWatch& watch, std::uint64_t samples, bool capture_running) {
    if (!watch.samples) {
        watch.samples = samples;
        watch.capture_at_request = capture_running;
        return true;
    }
    const bool arrived = samples != *watch.samples && samples > 0;
    watch.samples = samples;
    if (watch.capture_at_request) {
        // Once that capture ends, the next one is new to the user.
        watch.capture_at_request = capture_running;
        return true;
    }
    return !arrived;
}

}  // namespace qv::app::view
