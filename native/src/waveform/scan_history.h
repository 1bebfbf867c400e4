#pragma once
// The Scans list (one row per capture segment, jumping the view to it) and the texts of the
// clear-all prompt.

#include "model/history_sample.h"
#include "waveform/time_scale.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::waveform {

// Shown through translate.
inline constexpr std::string_view kJumpToScanTooltip = "Jump to this scan segment";
inline constexpr std::string_view kClearPromptTitle = "Clear waveform";
inline constexpr std::string_view kClearPromptQuestion = "Clear all captured segments, cursors, and waveform history?";
inline constexpr std::string_view kClearPromptNote = "Pin visibility, names, types, and order will be kept.";
inline constexpr std::string_view kClearPromptCancel = "Cancel";
inline constexpr std::string_view kClearPromptConfirm = "Clear all";
inline constexpr std::string_view kHistoryClearedNotice = "Waveform history cleared";
// Never translated.
inline constexpr std::string_view kDateUnavailable = "date/time unavailable";
inline constexpr std::string_view kStoppedBeforeClearing = "Scan stopped before clearing waveform history.";
inline constexpr std::string_view kClearedLogLine =
    "Cleared all waveform segments and cursors; pin configuration was retained.";

// "Scan 2  2024-03-01 14:05:09.123  start 1.250 s  duration 45.000 ms"; number counts from 1.
std::string scan_history_row_text(std::size_t number, const model::CaptureSegment& segment);

// The view at the chosen segment's start, as far right as the recording allows; following stops.
void apply_scan_jump(TimeScaleFields f, const model::CaptureSegment& segment);

}  // namespace qv::waveform
