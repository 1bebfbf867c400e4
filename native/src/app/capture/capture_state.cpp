/*
 * Gives the scan counters the buffer capacity from the default settings.
 */
#include "app/capture/capture_state.h"

namespace qv::app {

CaptureState::CaptureState() {
    capture_counters.capacity = settings.scan_buffer_capacity;
}

}  // namespace qv::app
