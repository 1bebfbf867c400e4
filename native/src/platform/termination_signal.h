#pragma once
// SIGTERM and SIGINT as a request to end, not a kill: the handler only notes the request and
// writes a byte to a pipe; a watcher thread then calls the wake-up, so the window's loop (which
// may be asleep waiting for input) sees the request in its next frame and closes as a click on
// the close box would. The handler goes after the first signal: a second one ends the process
// at once, should the close hang.

namespace qv::platform {

using TerminationWake = void (*)();

// Installs the handlers once; later calls only replace the wake-up. False when the pipe or the
// watcher thread cannot be made (the signals then keep their default action).
bool watch_termination_signals(TerminationWake wake);

// True once, for the first signal since the last call.
bool take_termination_request();

}  // namespace qv::platform
