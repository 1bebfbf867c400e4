#pragma once
// Fields of the main window itself: page, drawers, window flags and layout notes (the status
// line is the shared services' own).

#include "app/view/setup_guide_watch.h"
#include "app/window/layout_rects.h"
#include "app/window/ui_enums.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv::app {

// Why the unsaved pin-layout prompt is open.
enum class LayoutPrompt : std::uint8_t { Closing = 0, OpeningRecording = 1, None = 2 };
// What the user answered in the unsaved pin-layout prompt.
enum class LayoutPromptChoice : std::uint8_t { DontSave = 0, Save = 1, Cancel = 2, None = 3 };

struct WindowState {
    CentralTab central_tab = CentralTab::Waveform;
    bool details_open = false;
    DetailsSection details_section = DetailsSection::Capture;
    bool pins_drawer_open = true;
    bool setup_guide_active = true;
    // Help > Setup Guide asked for the guide on the Waveform tab; its Close clears it.
    bool setup_guide_requested = false;
    view::SetupGuideWatch setup_guide_watch;
    bool settings_open = false;
    bool extensions_open = false;
    bool system_log_open = false;
    // The log line the status message led to: shown marked, scrolled into view once.
    std::optional<std::uint64_t> log_focus;
    bool log_scroll_pending = false;
    bool window_fitted = false;
    bool pin_step_skipped = false;
    bool close_confirmed = false;
    bool scan_review_open = false;
    bool clear_waveform_prompt_open = false;
    bool environment_window_open = false;
    // Set when a successful save asks the window to close (the frame reads and clears it).
    bool close_window_requested = false;
    bool load_dialog_requested = false;
    LayoutPrompt layout_prompt_reason = LayoutPrompt::None;
    std::optional<std::uintptr_t> main_window_handle;
    LayoutRects layout_rects;
    // Where the waveform body was drawn last; kept while other pages show.
    std::optional<Rect> waveform_panel_rect;
    // Sizes of the two draggable drawers, kept between frames.
    float system_log_height = 170.0f;
    float details_width = 300.0f;
};

}  // namespace qv::app