/*
 * Keeps two separately browsed waveforms in step. While `locked` is set, a change in one pane
 * makes it the driver and align_compare moves the other to match; a failed alignment or an ended
 * load clears the flag, and only lock_compare sets it. Status and label texts are stored already
 * translated, which is why a language change has to search for them and replace them.
 */
#include "app/compare/waveform_compare.h"

#include "i18n/translate.h"
#include "waveform/record.h"

#include <span>

namespace qv::app {
namespace {

std::string translated(bool chinese, std::string_view text) { return std::string(i18n::translate(chinese, text)); }

}  // namespace

void reset_compare_alignment(WaveformCompare& compare, bool chinese) {
    compare.upper_label = translated(chinese, kDefaultCompareLabel);
    compare.lower_label = translated(chinese, kDefaultCompareLabel);
    compare.alignment_status = translated(chinese, "The top and bottom timelines are independent now.");
    compare.upper_marker = 0;
    compare.lower_marker = 0;
    compare.locked = false;
}

// Clearing a pane also abandons its load, so one still running cannot fill the pane after the
// reset.
void reset_waveform_compare(WaveformCompare& compare, bool chinese) {
    compare.window_open = false;
    clear_compare_pane(compare.top, chinese);
    clear_compare_pane(compare.bottom, chinese);
    reset_compare_alignment(compare, chinese);
}

void retranslate_compare_texts(WaveformCompare& compare, bool was_chinese, bool chinese) {
    // A stored text is recognised by being equal to a key's translation in the old language.
    // "Reference" is therefore replaced even if the user typed it, while a label like "Clock edge"
    // matches no key and stays.
    const auto again = [&](std::string& text, std::span<const std::string_view> keys) {
        for (std::string_view key : keys) {
            if (text != i18n::translate(was_chinese, key)) continue;
            text = translated(chinese, key);
            // Stops at the first match, so the new text is not compared with the remaining keys.
            return;
        }
    };
    constexpr std::string_view kLabels[] = {kDefaultCompareLabel};
    // A fixed alignment text has to be listed here word for word, or it keeps the old language
    // after a switch.
    constexpr std::string_view kAlignmentStatuses[] = {
        "The top and bottom timelines are independent now.",
        "Unlocked; the top and bottom timelines can be operated independently again.",
        "New waveform loaded; the top and bottom timelines are independent again.",
        "Alignment markers cleared; the top and bottom timelines are independent again.",
        "The two waveforms have no common range to align at the current zoom."};
    again(compare.upper_label, kLabels);
    again(compare.lower_label, kLabels);
    for (ComparePane* pane : {&compare.top, &compare.bottom}) again(pane->status, kComparePaneFixedStatuses);
    again(compare.alignment_status, kAlignmentStatuses);
}

void align_compare(WaveformCompare& compare, CompareSide driver, bool chinese) {
    const auto result = waveform::align_compare_views(waveform::record_of(compare.top.waveform).fields(),
                                                      waveform::record_of(compare.bottom.waveform).fields(), compare.upper_marker,
                                                      compare.lower_marker, driver);
    // A failure only drops the lock; the status below is written for either outcome, so it can
    // give the reason.
    if (result.outcome != waveform::AlignmentOutcome::Locked) compare.locked = false;
    compare.alignment_status = waveform::alignment_status_text(chinese, result, compare.upper_marker, compare.lower_marker,
                                                               compare.upper_label, compare.lower_label);
}

void lock_compare(WaveformCompare& compare, bool chinese) {
    // Set before aligning, because align_compare can only clear it: if the views share no range,
    // the lock is off again on return.
    compare.locked = true;
    align_compare(compare, CompareSide::Top, chinese);
}

void unlock_compare(WaveformCompare& compare, bool chinese) {
    compare.locked = false;
    compare.alignment_status = translated(chinese, "Unlocked; the top and bottom timelines can be operated independently again.");
}

bool compare_targets_placed(const WaveformCompare& compare) {
    return waveform::compare_marker_time(compare.top.waveform.view(), compare.upper_marker) &&
           waveform::compare_marker_time(compare.bottom.waveform.view(), compare.lower_marker);
}

void poll_compare_loads(WaveformCompare& compare, bool chinese) {
    // Both panes every frame, whatever the first reports.
    const bool top_ended = poll_compare_load(compare.top, chinese);
    const bool bottom_ended = poll_compare_load(compare.bottom, chinese);
    if (top_ended || bottom_ended) {
        compare.alignment_status = translated(chinese, "New waveform loaded; the top and bottom timelines are independent again.");
        // With the lock off follow_pane returns at once, so the panes move separately until the
        // user locks again.
        compare.locked = false;
    }
}

waveform::PaneWatch watch_pane(const WaveformCompare& compare, CompareSide side) {
    return waveform::watch_compare_pane(compare.pane(side).waveform.view(), compare.marker_slot(side));
}

// `before` has to come from watch_pane for the same side, taken just before that pane is drawn. If
// it were older than a move made by the other pane's alignment, that move would count as this
// pane's own and make it the driver.
void follow_pane(WaveformCompare& compare, CompareSide side, const waveform::PaneWatch& before, bool chinese) {
    if (!compare.locked) return;
    if (waveform::compare_pane_moved(before, watch_pane(compare, side))) align_compare(compare, side, chinese);
}

}  // namespace qv::app
