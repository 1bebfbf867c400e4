/*
 * Derives pane height, badge, colours, button state and names for comparing two waveforms, each
 * from its arguments alone. Badge and status line use the same lock flag and colours, so they
 * agree.
 */
#include "app/view/compare_window.h"

#include <algorithm>

namespace qv::app::view {

// An available height of 818 gives 400 for each pane. Below 458 the floor wins and both panes
// together need more than is available.
float compare_pane_height(float available) { return std::max(220.0f, (available - 18.0f) * 0.5f); }

CompareBadge compare_badge(bool locked) {
    return locked ? CompareBadge{"LOCKED", COMPARE_LOCKED_GREEN} : CompareBadge{"INDEPENDENT", COMPARE_GREY};
}

waveform::Rgba compare_status_colour(bool locked) { return locked ? COMPARE_LOCKED_GREEN : COMPARE_GREY; }

bool compare_clear_enabled(const ComparePane& pane) {
    return pane.loaded() && pane.waveform.history().samples_appended() > 0;
}

ComparePaneNames compare_pane_names(CompareSide side) {
    if (side == CompareSide::Top) return {"Top waveform", "Top", "waveform-compare-upper", "compare.top"};
    return {"Bottom waveform", "Bottom", "waveform-compare-lower", "compare.bottom"};
}

}  // namespace qv::app::view
