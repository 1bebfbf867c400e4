#pragma once
// File > Save .QM: the menu entry that saves the main waveform as a native recording.

#include "app/main_app.h"

namespace qv::ui::pages::toolbar {

// Drawn inside the open File menu.
void file_save_entry(app::MainApp& app);

}  // namespace qv::ui::pages::toolbar
