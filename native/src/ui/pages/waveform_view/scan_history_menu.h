#pragma once
// The Scans list: one button per capture segment; a click asks the tab body to jump there and
// closes the menu holding the list.

#include "model/history_sample.h"
#include "ui/shell/font_setup.h"

#include <optional>
#include <span>

namespace qv::ui::pages::waveform_view {

// Drawn inside an open menu or popup.
void scan_history_scroll_area(std::span<const model::CaptureSegment> segments, std::optional<model::CaptureSegment>& jump_request,
                              const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::waveform_view
