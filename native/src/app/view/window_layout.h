#pragma once
// Sizes and positions of the main window's skeleton, as pure functions of the screen and state.

#include "app/window/layout_rects.h"

#include <optional>

namespace qv::app::view {

inline constexpr float TOP_TOOLBAR_HEIGHT = 44;
inline constexpr float SYSTEM_LOG_COLLAPSED_HEIGHT = 28;
inline constexpr float SYSTEM_LOG_EXPANDED_START = 170;
inline constexpr float SYSTEM_LOG_MAX_HEIGHT = 340;
inline constexpr float ACTIVITY_BAR_WIDTH = 52;
inline constexpr float DETAILS_DRAWER_START_WIDTH = 300;
inline constexpr float DETAILS_DRAWER_MIN_WIDTH = 240;
inline constexpr float DETAILS_DRAWER_MAX_WIDTH = 520;
inline constexpr float DETAILS_STRIP_WIDTH = 30;
inline constexpr float CENTRAL_PANEL_MARGIN = 8;
inline constexpr float PINS_HANDLE_WIDTH = 14;
inline constexpr float PINS_HANDLE_HEIGHT = 44;
inline constexpr float AGREEMENT_TOP_SPACE = 28;

// The first-frame check: maximise when the window does not fit on its monitor (56 points are
// left for the taskbar).
bool window_needs_maximise(Size2 monitor, const Rect& window);

AgreementColumn agreement_column(float available_width);

float clamp_system_log_height(float height);
float clamp_details_width(float width);

struct SkeletonInputs {
    Rect screen;
    bool system_log_open = false;
    float system_log_height = SYSTEM_LOG_EXPANDED_START;
    bool details_open = false;
    float details_width = DETAILS_DRAWER_START_WIDTH;
    float pins_drawer_width = 0;  // 0 while the Pins drawer is not drawn
};

struct SkeletonRects {
    Rect top_toolbar;
    Rect system_log;
    Rect activity_bar;
    std::optional<Rect> pins_drawer;
    Rect details;  // drawer or strip
    Rect central;  // before its inner margin
};

SkeletonRects skeleton_rects(const SkeletonInputs& in);

// The handle sits on the right edge of its anchor (the open drawer, else the activity bar).
Rect pins_drawer_handle_rect(const Rect& anchor);

struct HandleVisibilityInputs {
    bool cpu_page = false;
    bool extensions_open = false;
    bool settings_open = false;
    bool environment_window_open = false;
    bool support_panel_open = false;
    bool scan_review_open = false;
};
bool pins_drawer_handle_visible(const HandleVisibilityInputs& in);

// The floating setup guide next to its target.
Rect floating_guide_rect(const Rect& screen, const Rect& target, float height);

}  // namespace qv::app::view