#include "app/pins/pin_rename.h"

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

}  // namespace qv::app
