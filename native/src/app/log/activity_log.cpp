// The window's entries in the activity log.
#include "app/main_app.h"

namespace qv::app {

void MainApp::log(LogLevel level, std::string message) {
    activity::push_activity_log(activity.activity_log, level, std::move(message));
}

}  // namespace qv::app
