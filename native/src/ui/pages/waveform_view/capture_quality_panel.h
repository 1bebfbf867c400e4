#pragma once
// The Capture Quality panel of the capture status bar: received and retained samples, the age
// of the last receive, the worker's throughput and buffer, and a capture's failure.

#include "app/capture/capture_controller.h"

namespace qv::ui::pages::waveform_view {

void capture_quality_panel(const app::CaptureController& capture, bool chinese);

}  // namespace qv::ui::pages::waveform_view
