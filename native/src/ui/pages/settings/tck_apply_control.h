#pragma once
// The direct TCK control: the MHz field of the requested clock and its "Apply TCK" button.

#include "app/main_app.h"

namespace qv::ui::pages::settings {

void tck_apply_control(app::MainApp& app);

}  // namespace qv::ui::pages::settings
