#pragma once
// SIGTERM and SIGINT end the program as a click on the window's close box does: the capture
// stops, the workers are joined and the cache blocks and temporary files go.

namespace qv::app {

// Starts watching for the signals; a signal wakes the window's loop.
void watch_termination_signals();
// True once for each signal that came: the frame then asks the window to close.
bool take_termination_request();

}  // namespace qv::app
