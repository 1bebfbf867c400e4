/*
 * Passes signal watching to the platform layer, handing it wake_ui as the callback to run.
 */
#include "app/startup/termination_request.h"

#include "app/frame/ui_waker.h"
#include "platform/termination_signal.h"

namespace qv::app {

void watch_termination_signals() { (void)platform::watch_termination_signals(&wake_ui); }

bool take_termination_request() { return platform::take_termination_request(); }

}  // namespace qv::app
