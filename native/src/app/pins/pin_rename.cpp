#include "app/pins/pin_rename.h"

#include "activity/activity_log.h"
#include "app/main_app.h"
#include "app/pins/pin_order.h"

#include <algorithm>

namespace qv::app {

RenameAnswer rename_answer(bool submit, bool cancel) {
    if (submit) return RenameAnswer::Submit;
    return cancel ? RenameAnswer::Cancel : RenameAnswer::StillOpen;
}

RenameButtonsX rename_buttons_x(float row_start, float right_edge, float cancel_width, float apply_width, float spacing) {
    const float cancel = std::max(row_start, right_edge - apply_width - spacing - cancel_width);
    return {cancel, cancel + cancel_width + spacing};
}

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
    activity::push_activity_log(app.services().activity().activity_log, activity::LogLevel::Success,
                                "Renamed pin " + pin.number + " to " + pin.display_name());
}

}  // namespace qv::app
