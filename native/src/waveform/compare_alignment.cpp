/*
 * Locks two waveform panes together by giving both the driver's time per division and choosing one
 * offset that is added to each pane's marker to get its view start. Equal offsets put the two
 * markers at the same distance from the left edge. The alignment works on the views directly and
 * returns an outcome, which the status text then turns into a sentence. Separately, a pane can be
 * captured as a small snapshot before and after drawing, and comparing the two tells whether the
 * lock has something to carry over.
 */
#include "waveform/compare_alignment.h"

#include "base/unicode_text.h"
#include "i18n/translate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::waveform {
namespace {

// The largest view start at this scale: the recording's end ten divisions from the right edge.
double end_start(const TimeScaleFields& f, double micros_per_div) {
    // A recording without an end counts as ending at 0, and one shorter than the window gives a
    // negative difference; both yield 0, so the result is always a valid upper bound for a clamp
    // from 0.
    const double latest = static_cast<double>(f.capture_end_us.value_or(0));
    return std::max(0.0, latest - kDivisions * micros_per_div);
}

// Keeps the exact scale, the nearest listed step and the display unit in agreement, then pulls the
// start back into the range the new scale allows. Zooming out lowers that limit, so a start that
// was legal before may not be now. Changes to f.view reach the caller's view although f itself is
// passed by value.
void apply_scale(TimeScaleFields& f, double micros_per_div) {
    f.view.micros_per_div = micros_per_div;
    f.view.scale_index = nearest_time_div_step(micros_per_div);
    f.view.time_scale_unit = time_scale_unit_for(micros_per_div);
    f.view.view_start_us = std::clamp(f.view.view_start_us, 0.0, end_start(f, micros_per_div));
    f.view.follow_tail = false;
}

std::string label_or_unnamed(bool chinese, std::string_view label) {
    // Trimmed first, so a label made only of spaces also counts as unnamed.
    const std::string_view trimmed = base::trim_unicode_space(label);
    return std::string(trimmed.empty() ? i18n::translate(chinese, "Unnamed") : trimmed);
}

}  // namespace

std::optional<std::uint64_t> compare_marker_time(const capture::WaveformViewState& view, std::size_t slot) {
    // Checked before indexing, so a slot beyond C reads as an empty marker instead of an access
    // past the marker slots.
    if (slot > capture::kMarkerC) return std::nullopt;
    return view.time_slots[capture::kMarkerA + slot];
}

std::string_view compare_marker_letter(std::size_t slot) {
    static constexpr std::string_view letters[] = {"A", "B", "C"};
    return slot < 3 ? letters[slot] : "?";
}

std::string compare_marker_text(std::string_view side_label, std::size_t slot) {
    return std::string(side_label) + " " + std::string(compare_marker_letter(slot));
}

AlignmentResult align_compare_views(TimeScaleFields top, TimeScaleFields bottom, std::size_t upper_slot, std::size_t lower_slot,
                                    CompareSide driver) {
    const auto top_marker = compare_marker_time(top.view, upper_slot);
    const auto bottom_marker = compare_marker_time(bottom.view, lower_slot);
    if (!top_marker || !bottom_marker) return {AlignmentOutcome::MarkersCleared};
    const double mt = static_cast<double>(*top_marker), mb = static_cast<double>(*bottom_marker);

    const TimeScaleFields& leader = driver == CompareSide::Top ? top : bottom;
    // Scale and start are copied before any change: leader refers to one of the two panes, and
    // apply_scale may clamp its start. Reading it later could lose the position the driver had on
    // screen.
    const double z = leader.view.micros_per_div;
    const double s = leader.view.view_start_us;
    const double leader_marker = driver == CompareSide::Top ? mt : mb;
    const bool scale_valid = std::isfinite(z) && z > 0.0;

    double et = 0, eb = 0;
    if (scale_valid) {
        const double zc = std::clamp(z, kMinMicrosPerDiv, kMaxMicrosPerDiv);
        apply_scale(top, zc);
        apply_scale(bottom, zc);
        et = end_start(top, zc);
        eb = end_start(bottom, zc);
    } else {
        // Without a finite, positive leader scale neither view is changed; each pane's own scale
        // only serves to work out the range for the outcome.
        et = end_start(top, top.view.micros_per_div);
        eb = end_start(bottom, bottom.view.micros_per_div);
    }

    // The offsets d for which both markers plus d are legal view starts.
    const double lo = std::max(-mt, -mb);
    // The lower bound keeps both starts at 0 or later, the upper one keeps both within their
    // recordings. With markers at 500 and 800 and end starts of 2000 and 1000, lo is -500 and hi
    // is min(1500, 200) = 200.
    const double hi = std::min(et - mt, eb - mb);
    if (std::isnan(lo) || std::isnan(hi) || lo > hi) return {AlignmentOutcome::NoCommonRange};

    if (scale_valid) {
        // The driver's present offset is used if it is legal, else the nearest legal one.
        // Continuing the numbers, a top driver starting at 300 gives d = 300 - 500 = -200, so the
        // starts become 300 and 600 and both markers stand 200 µs from the left edge.
        const double d = std::isnan(s - leader_marker) ? lo : std::clamp(s - leader_marker, lo, hi);
        // Clamped once more because adding the marker back can round just past the limit.
        top.view.view_start_us = std::clamp(mt + d, 0.0, et);
        bottom.view.view_start_us = std::clamp(mb + d, 0.0, eb);
        top.view.follow_tail = false;
        bottom.view.follow_tail = false;
    }
    AlignmentResult result{AlignmentOutcome::Locked};
    // The sign is settled before subtracting, since the times are unsigned and the wrong order
    // would wrap. Top 500 and bottom 300 give a negative offset of magnitude 200, shown as "-200".
    result.offset_negative = *bottom_marker < *top_marker;
    result.offset_magnitude = result.offset_negative ? *top_marker - *bottom_marker : *bottom_marker - *top_marker;
    return result;
}

std::string alignment_status_text(bool chinese, const AlignmentResult& result, std::size_t upper_slot, std::size_t lower_slot,
                                  std::string_view upper_label, std::string_view lower_label) {
    switch (result.outcome) {
        case AlignmentOutcome::MarkersCleared:
            return std::string(i18n::translate(chinese, "Alignment markers cleared; the top and bottom timelines are independent again."));
        case AlignmentOutcome::NoCommonRange:
            return std::string(i18n::translate(chinese, "The two waveforms have no common range to align at the current zoom."));
        case AlignmentOutcome::Locked: break;
    }
    const std::string offset = (result.offset_negative ? "-" : "") + std::to_string(result.offset_magnitude);
    return i18n::translate_fill(chinese, "Locked {upper_marker} ({upper_label}) ↔ {lower_marker} ({lower_label}); bottom is offset {offset} us from top.",
                                {{"upper_marker", compare_marker_letter(upper_slot)},
                                 {"upper_label", label_or_unnamed(chinese, upper_label)},
                                 {"lower_marker", compare_marker_letter(lower_slot)},
                                 {"lower_label", label_or_unnamed(chinese, lower_label)},
                                 {"offset", offset}});
}

// Both snapshots of a pair need the same slot; otherwise the marker comparison would report a move
// when merely another marker was chosen.
PaneWatch watch_compare_pane(const capture::WaveformViewState& view, std::size_t slot) {
    return {view.micros_per_div, view.view_start_us, compare_marker_time(view, slot)};
}

bool compare_pane_moved(const PaneWatch& before, const PaneWatch& after) {
    // The start has a tolerance so that sub-microsecond rounding does not count as a move, while
    // the scale has practically none. Comparing the optionals also catches a marker that appeared
    // or vanished.
    return std::abs(after.view_start_us - before.view_start_us) > 0.5 ||
           std::abs(after.micros_per_div - before.micros_per_div) > std::numeric_limits<double>::epsilon() ||
           after.marker != before.marker;
}

}  // namespace qv::waveform
