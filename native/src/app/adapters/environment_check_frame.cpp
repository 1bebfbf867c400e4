// The environment check as the window runs it: one run at a time, its report taken per frame.
#include "app/main_app.h"

namespace qv::app {

void start_environment_check(MainApp& app) { app.adapters.environment_check.start(); }

void poll_environment_check(MainApp& app) { (void)app.adapters.environment_check.poll(); }

}  // namespace qv::app
