#pragma once
// Emptying the capture history the way Clear Waveform does, for the actions that bring another
// device model (device change, BSDL import) and clear without a log line of their own.

#include "app/capture/capture_state.h"

namespace qv::app {

// Empties the store and its view, the counters, the validation result and the source label.
// The caller makes sure no capture runs.
void empty_capture_history(CaptureState& capture);

}  // namespace qv::app
