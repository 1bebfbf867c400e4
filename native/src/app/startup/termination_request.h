#pragma once
// SIGTERM and SIGINT end the program as a click on the window's close box does: the capture
// stops, the workers are joined and the cache blocks and temporary files go.

#include <cstdint>

namespace qv::app {

// How the run ended: the window was closed, or a signal asked the program to end (then nothing
// may keep it waiting, and work cut short is said on standard error).
enum class ExitCause : std::uint8_t { Closed, EndRequest };

// Starts watching for the signals; a signal wakes the window's loop.
void watch_termination_signals();
// True once for each signal that came: the frame then asks the window to close.
bool take_termination_request();

}  // namespace qv::app
