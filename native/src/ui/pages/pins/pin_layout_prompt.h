#pragma once
// "Save the pin layout?": drawn each frame while a close or a recording load waits for the
// answer; the answer is applied after the dialog.

#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::pins {

// The three buttons; a click (or keyboard activation) stores the choice.
void save_pin_layout_dialog(app::LayoutPromptChoice& choice);
void pin_layout_prompt_window(app::MainApp& app, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::pins
