#pragma once
// Lets a worker thread wake the UI thread so that its result is taken by the next frame at once.
// The shell installs the real wake-up (an empty window-system event); before that it does nothing.

namespace qv::app {

using UiWakeFunction = void (*)();

void set_ui_waker(UiWakeFunction wake);
// Safe from any thread.
void wake_ui();

}  // namespace qv::app