#pragma once
// The direct TCK control: the MHz field of the requested clock and its "Apply TCK" button.

#include "app/capture/capture_controller.h"

namespace qv::ui::pages::settings {

void tck_apply_control(app::CaptureController& capture);

}  // namespace qv::ui::pages::settings
