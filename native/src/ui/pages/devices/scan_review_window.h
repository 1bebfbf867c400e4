#pragma once
// The "Review scan instruction" window shown while Start Scan waits for the user to trust a
// SAMPLE instruction read from a workspace file.

#include "app/capture/capture_controller.h"

namespace qv::ui::pages::devices {

// `roads`: the selected device the review names, and what a started scan needs.
void scan_review_window(app::CaptureController& capture, const app::CaptureRoads& roads, bool chinese);

}  // namespace qv::ui::pages::devices
