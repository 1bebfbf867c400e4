#include "app/pins/pin_rename.h"

#include "activity/activity_log.h"
#include "app/main_app.h"
#include "app/pins/pin_order.h"

namespace qv::app {

void answer_pin_rename(MainApp& app, RenamePinRequest request, RenameAnswer answer) {
    auto& pins = app.selected_device().pins;
    if (answer == RenameAnswer::StillOpen) {
        if (request.pin < pins.size()) app.pins.drawer.rename_pin = std::move(request);
        return;
    }
    app.pins.drawer.rename_pin.reset();
    if (answer == RenameAnswer::Cancel || request.pin >= pins.size()) return;
    model::Pin& pin = pins[request.pin];
    const bool changed = set_pin_display_name(pin, request.text);
    app.pins.focused_pin = request.pin;
    app.pins.selected_pins = {request.pin};
    app.pins.last_clicked_pin = request.pin;
    if (!changed) return;
    app.capture.waveform_validation.reset();
    activity::push_activity_log(app.activity.activity_log, activity::LogLevel::Success,
                                "Renamed pin " + pin.number + " to " + pin.display_name());
}

}  // namespace qv::app
