#pragma once
// The "Review scan instruction" window shown while Start Scan waits for the user to trust a
// SAMPLE instruction read from a workspace file.

#include "app/main_app.h"

namespace qv::ui::pages::devices {

void scan_review_window(app::MainApp& app);

}  // namespace qv::ui::pages::devices
