#pragma once
// The updater's operations: start the check or the download on a worker, take their messages in
// the frame, and hand a verified download over to the apply step once install is allowed.

#include <functional>

#include "app/main_app.h"

namespace qv::app {

// Only while Idle: clears the last result and starts the check.
void start_update_check(MainApp& app);
// Only while Idle and with a manifest: starts the download of its file.
void start_update_download(MainApp& app);
// Starts the verified download in apply mode for the running program and closes the window.
void install_downloaded_update(MainApp& app, FrameContext& ctx);
// The frame's updater phase: at most one message per frame.
void poll_update_events(MainApp& app);

// "Stable release"-style check result texts and the progress bar's text, for the panels.
std::string update_channel_name(bool chinese);

}  // namespace qv::app
