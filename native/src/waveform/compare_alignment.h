#pragma once
// Locking the two compare panes on a marker each: both views at one time per division, with
// the two target markers at the same distance from the left edge, and what the status line says.
// The panes are otherwise independent; this is the only place where one moves the other.

#include "waveform/time_scale.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::waveform {

enum class CompareSide { Top, Bottom };

// The marker A, B or C at `slot`; none when the slot is empty or lies beyond C.
std::optional<std::uint64_t> compare_marker_time(const capture::WaveformViewState& view, std::size_t slot);
// "A", "B", "C" (anything else "?").
std::string_view compare_marker_letter(std::size_t slot);
// The marker box's closed text and its entries: "Top A".
std::string compare_marker_text(std::string_view side_label, std::size_t slot);

enum class AlignmentOutcome { Locked, MarkersCleared, NoCommonRange };

struct AlignmentResult {
    AlignmentOutcome outcome = AlignmentOutcome::MarkersCleared;
    // Bottom marker minus top marker, when locked.
    bool offset_negative = false;
    std::uint64_t offset_magnitude = 0;
};

// Aligns both views on the top pane's `upper_slot` and the bottom pane's `lower_slot`, keeping the
// driver's marker where it stands on screen whenever the common range allows. Nothing moves when
// a marker is missing or no offset is legal for both panes.
AlignmentResult align_compare_views(TimeScaleFields top, TimeScaleFields bottom, std::size_t upper_slot, std::size_t lower_slot,
                                    CompareSide driver);

// The alignment status line for an outcome; the labels are trimmed, "Unnamed" when blank.
std::string alignment_status_text(bool chinese, const AlignmentResult& result, std::size_t upper_slot, std::size_t lower_slot,
                                  std::string_view upper_label, std::string_view lower_label);

// What a pane's drawing may change that a locked compare carries to the other pane.
struct PaneWatch {
    double micros_per_div = 0;
    double view_start_us = 0;
    std::optional<std::uint64_t> marker;
};
PaneWatch watch_compare_pane(const capture::WaveformViewState& view, std::size_t slot);
// The view moved by more than half a microsecond, its scale changed, or its target marker moved,
// appeared or went.
bool compare_pane_moved(const PaneWatch& before, const PaneWatch& after);

}  // namespace qv::waveform
