// The environment check as the window runs it: one run at a time, its report taken per frame.
#include "app/main_app.h"

namespace qv::app {

void MainApp::start_environment_check() { adapters.environment_check.start(); }

void MainApp::poll_environment_check() { (void)adapters.environment_check.poll(); }

}  // namespace qv::app
