#pragma once
// The compare window's rules: its size, the height of each pane, the alignment badge and status
// colours, which buttons act, and the names of each pane's texts and scroll area.

#include "app/compare/waveform_compare.h"
#include "waveform/palette.h"

#include <string_view>

namespace qv::app::view {

inline constexpr float COMPARE_WINDOW_WIDTH = 1180, COMPARE_WINDOW_HEIGHT = 820;
inline constexpr float COMPARE_WINDOW_MIN_WIDTH = 760, COMPARE_WINDOW_MIN_HEIGHT = 560;
inline constexpr float COMPARE_MARKER_COMBO_WIDTH = 58;
inline constexpr float COMPARE_LABEL_FIELD_WIDTH = 110;
inline constexpr waveform::Rgba COMPARE_LOCKED_GREEN{144, 238, 144, 255};
inline constexpr waveform::Rgba COMPARE_GREY{150, 150, 150, 255};

// Half of what is left below the status line less the separator between the panes, never
// below 220 points.
float compare_pane_height(float available);

struct CompareBadge {
    std::string_view text;  // English, shown through translate
    waveform::Rgba colour;
};
CompareBadge compare_badge(bool locked);
// The alignment status line: light green while locked.
waveform::Rgba compare_status_colour(bool locked);

// "Clear" acts on a pane that shows a recording with at least one sample.
bool compare_clear_enabled(const ComparePane& pane);

struct ComparePaneNames {
    std::string_view caption;      // "Top waveform"
    std::string_view side_label;   // "Top", the marker box's label
    std::string_view scroll_id;    // the waveform area's id
    std::string_view widget;       // the GUI tests' prefix
};
ComparePaneNames compare_pane_names(CompareSide side);

}  // namespace qv::app::view
