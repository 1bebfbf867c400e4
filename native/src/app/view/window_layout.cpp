/*
 * Computes the main window's rectangles from the screen and the state of its panels, keeping
 * nothing between calls. The skeleton is carved from the outside in: the toolbar from the top, the
 * log from the bottom, then the bars at each side, and the central area takes what remains. The
 * log height and details width pass through the clamps here, so a caller may hand in raw values.
 */
#include "app/view/window_layout.h"

#include <algorithm>

namespace qv::app::view {

bool window_needs_maximise(Size2 monitor, const Rect& window) {
    return monitor.width < window.width() || monitor.height - 56.0f < window.height();
}

AgreementColumn agreement_column(float available_width) {
    // With 1000 available the column is 720 wide and starts at (1000 - 720) / 2 = 140.
    const float width = std::min(available_width, 720.0f);
    return AgreementColumn{std::max((available_width - width) * 0.5f, 16.0f), width};
}

float clamp_system_log_height(float height) {
    return std::clamp(height, SYSTEM_LOG_COLLAPSED_HEIGHT, SYSTEM_LOG_MAX_HEIGHT);
}

float clamp_details_width(float width) {
    return std::clamp(width, DETAILS_DRAWER_MIN_WIDTH, DETAILS_DRAWER_MAX_WIDTH);
}

SkeletonRects skeleton_rects(const SkeletonInputs& in) {
    const Rect& s = in.screen;
    SkeletonRects out;
    out.top_toolbar = {s.min_x, s.min_y, s.max_x, s.min_y + TOP_TOOLBAR_HEIGHT};
    const float log_height =
        in.system_log_open ? clamp_system_log_height(in.system_log_height) : SYSTEM_LOG_COLLAPSED_HEIGHT;
    out.system_log = {s.min_x, s.max_y - log_height, s.max_x, s.max_y};
    const float middle_top = out.top_toolbar.max_y;
    // On a screen 60 high with the log collapsed, the log starts at 32, above the toolbar's bottom
    // at 44. The maximum then gives a middle band of zero height instead of an inverted one.
    const float middle_bottom = std::max(middle_top, out.system_log.min_y);
    out.activity_bar = {s.min_x, middle_top, s.min_x + ACTIVITY_BAR_WIDTH, middle_bottom};
    float left = out.activity_bar.max_x;
    if (in.pins_drawer_width > 0) {
        out.pins_drawer = Rect{left, middle_top, left + in.pins_drawer_width, middle_bottom};
        left = out.pins_drawer->max_x;
    }
    const float right_width = in.details_open ? clamp_details_width(in.details_width) : DETAILS_STRIP_WIDTH;
    out.details = {s.max_x - right_width, middle_top, s.max_x, middle_bottom};
    // Collapses to zero width when the side panels meet or overlap.
    out.central = {left, middle_top, std::max(left, out.details.min_x), middle_bottom};
    return out;
}

Rect pins_drawer_handle_rect(const Rect& anchor) {
    const float left = anchor.max_x - 16.0f;
    const float top = anchor.center_y() - 22.0f;
    return {left, top, left + PINS_HANDLE_WIDTH, top + PINS_HANDLE_HEIGHT};
}

bool pins_drawer_handle_visible(const HandleVisibilityInputs& in) {
    return !(in.cpu_page || in.extensions_open || in.settings_open || in.environment_window_open ||
             in.support_panel_open || in.scan_review_open);
}

Rect floating_guide_rect(const Rect& screen, const Rect& target, float height) {
    const float width = std::clamp(screen.width() - 24.0f, 120.0f, 330.0f);
    const float lowest = screen.min_x + 8.0f;
    // When the window is too narrow for both bounds, the left bound wins.
    const float highest = std::max(lowest, screen.max_x - width - 16.0f);
    // std::clamp needs its lower bound no greater than its upper one, which the maximum above
    // ensures.
    const float left = std::clamp(target.min_x, lowest, highest);
    const float top = std::max(target.max_y, 90.0f) + 8.0f;
    return {left, top, left + width, top + height};
}

}  // namespace qv::app::view
