/*
 * Settles the Rename pin dialog: turns its flags into one answer, places its buttons, and hands
 * the answer to the pins controller.
 */
#include "app/pins/pin_rename.h"

#include "activity/activity_log.h"
#include "app/main_app.h"

#include <algorithm>

namespace qv::app {

RenameAnswer rename_answer(bool submit, bool cancel) {
    if (submit) return RenameAnswer::Submit;
    return cancel ? RenameAnswer::Cancel : RenameAnswer::StillOpen;
}

RenameButtonsX rename_buttons_x(float row_start, float right_edge, float cancel_width, float apply_width, float spacing) {
    // With right edge 400, widths 70 and 80 and spacing 8, Cancel starts at 242 and Apply at 320.
    // In a narrow row Cancel stops at row_start and Apply may pass the edge.
    const float cancel = std::max(row_start, right_edge - apply_width - spacing - cancel_width);
    return {cancel, cancel + cancel_width + spacing};
}

void answer_pin_rename(MainApp& app, RenamePinRequest request, RenameAnswer answer) {
    auto line = app.pins().answer_rename(app.model().selected_device().pins, std::move(request), answer);
    if (!line) return;
    app.capture().set_waveform_validation(std::nullopt);
    activity::push_activity_log(app.services().activity().activity_log, activity::LogLevel::Success, std::move(*line));
}

}  // namespace qv::app
