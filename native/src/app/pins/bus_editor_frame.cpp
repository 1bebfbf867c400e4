/*
 * Ties the bus editor to the running application: it finds the edited Bus's own device, shuts the
 * Bus menu while a recording save or load is pending, and logs the line that finishing a frame may
 * return.
 */
#include "app/pins/bus_editor_frame.h"

#include "app/main_app.h"
#include "app/recording/recording_controller.h"

namespace qv::app {

model::JtagDevice bus_editor_device(const MainApp& app) {
    const auto& editor = app.pins().state().bus_editor_state;
    if (!editor.edited_bus) return {};
    // A Bus without a loaded device of its own yields an empty device.
    const auto index = bus_editor_device_index(app.model().devices(), *editor.edited_bus);
    return index ? app.model().devices()[*index] : model::JtagDevice{};
}

bool bus_menu_enabled(const MainApp& app) {
    return !app.recording().save_pending() && !app.recording().load_pending();
}

void finish_bus_editor_frame(MainApp& app, bool window_open, const BusEditorAction& action, bool close_request) {
    if (auto line = app.pins().finish_bus_editor(window_open, action, close_request))
        activity::push_activity_log(app.services().activity().activity_log, activity::LogLevel::Success, std::move(*line));
}

}  // namespace qv::app
