#pragma once
// The compare window's state: two panes, each loaded and browsed on its own, and the alignment
// that locks them on one marker each until the user unlocks, a marker goes or a load ends.

#include "app/compare/compare_pane.h"
#include "waveform/compare_alignment.h"

#include <cstddef>
#include <string>

namespace qv::app {

using waveform::CompareSide;

struct WaveformCompare {
    ComparePane top;
    ComparePane bottom;
    std::string upper_label;
    std::string lower_label;
    std::string alignment_status;
    std::size_t upper_marker = 0;  // marker slot of the top pane: 0..2 = A, B, C
    std::size_t lower_marker = 0;
    bool locked = false;
    bool window_open = false;

    ComparePane& pane(CompareSide side) { return side == CompareSide::Top ? top : bottom; }
    const ComparePane& pane(CompareSide side) const { return side == CompareSide::Top ? top : bottom; }
    std::size_t marker_slot(CompareSide side) const { return side == CompareSide::Top ? upper_marker : lower_marker; }
};

// The label both alignment targets start with (shown through translate).
inline constexpr std::string_view kDefaultCompareLabel = "Reference";

// Labels "Reference", the independent status, marker A on both sides, unlocked.
void reset_compare_alignment(WaveformCompare& compare, bool chinese);
// Closes the window, empties both panes and resets the alignment.
void reset_waveform_compare(WaveformCompare& compare, bool chinese);
// The language changed: the fixed texts still shown (default labels, the panes' and the
// alignment's fixed statuses) are said again in the new one; what the user typed and the texts
// with numbers in them stay until they are next set.
void retranslate_compare_texts(WaveformCompare& compare, bool was_chinese, bool chinese);

// Applies the alignment with `driver`'s view as the one the other follows; unlocks and says why
// when it cannot. It never locks by itself.
void align_compare(WaveformCompare& compare, CompareSide driver, bool chinese);
// "Align and lock": locks, then aligns with the top pane leading.
void lock_compare(WaveformCompare& compare, bool chinese);
void unlock_compare(WaveformCompare& compare, bool chinese);
// Both target markers are placed, so "Align and lock" can act.
bool compare_targets_placed(const WaveformCompare& compare);

// Takes both panes' load messages; a load that ended in either unlocks the alignment.
void poll_compare_loads(WaveformCompare& compare, bool chinese);

// Around the drawing of one pane: what it looked like before, and after the drawing the other
// pane follows any change while locked.
waveform::PaneWatch watch_pane(const WaveformCompare& compare, CompareSide side);
void follow_pane(WaveformCompare& compare, CompareSide side, const waveform::PaneWatch& before, bool chinese);

}  // namespace qv::app
