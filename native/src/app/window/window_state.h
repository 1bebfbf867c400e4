#pragma once
// Fields of the main window itself: language, page, drawers, window flags and layout notes.

#include "i18n/ui_language.h"
#include "app/window/layout_rects.h"
#include "app/window/ui_enums.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv::app {

inline constexpr std::uint8_t LAYOUT_PROMPT_CLOSING = 0;
inline constexpr std::uint8_t LAYOUT_PROMPT_OPENING_RECORDING = 1;
inline constexpr std::uint8_t LAYOUT_PROMPT_NONE = 2;

struct WindowState {
    i18n::UiLanguage ui_language = i18n::UiLanguage::English;
    std::optional<std::filesystem::path> ui_language_file;
    CentralTab central_tab = CentralTab::Waveform;
    std::string status_text;
    bool details_open = false;
    DetailsSection details_section = DetailsSection::Capture;
    bool pins_drawer_open = true;
    bool setup_guide_active = true;
    bool settings_open = false;
    bool extensions_open = false;
    bool system_log_open = false;
    bool window_fitted = false;
    bool pin_step_skipped = false;
    bool close_confirmed = false;
    bool scan_review_open = false;
    bool clear_waveform_prompt_open = false;
    bool environment_window_open = false;
    std::uint8_t layout_prompt_reason = LAYOUT_PROMPT_NONE;
    std::optional<std::uintptr_t> main_window_handle;
    LayoutRects layout_rects;
    // Sizes of the two draggable drawers, kept between frames.
    float system_log_height = 170.0f;
    float details_width = 300.0f;
};

}  // namespace qv::app