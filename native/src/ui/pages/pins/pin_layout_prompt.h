#pragma once
// "Save the pin layout?": drawn each frame while a close or a recording load waits for the
// answer; the answer goes back to the application, which applies it after the dialog.

#include "app/window/window_state.h"
#include "ui/shell/font_setup.h"

#include <optional>
#include <string>

namespace qv::ui::pages::pins {

// The three buttons; a click (or keyboard activation) stores the choice.
void save_pin_layout_dialog(app::LayoutPromptChoice& choice);
// replay_file_name: the shown recording's file, named in the question. Returns the button pressed.
app::LayoutPromptChoice pin_layout_prompt_window(const std::optional<std::string>& replay_file_name, bool chinese,
                                                 const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
