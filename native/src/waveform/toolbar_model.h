#pragma once
// What the waveform toolbars show and do, apart from drawing: the frame's toolbar context, the
// Time/div field, the cursor buttons and Clear, and the texts of their labels and tooltips.
// English texts are shown through translate or translate_fill.

#include "capture/software_trigger.h"
#include "capture/waveform_history.h"
#include "model/history_sample.h"
#include "waveform/time_scale.h"
#include "capture/waveform_view_state.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::waveform {

// Built by the tab body for one frame; the Scans list fills the jump request.
struct ToolbarContext {
    std::vector<capture::TriggerCandidate> trigger_candidates;
    std::string trigger_selector_text;  // English "No visible signal" or a pin's name
    std::vector<model::CaptureSegment> scan_segments;
    bool scan_running = false;
    std::optional<model::CaptureSegment> scan_jump_request;
    // Entries the page adds at the end of the View menu (the Bus View submenu); none when empty.
    std::function<void()> view_menu_extra;
};

inline constexpr std::string_view kTimeDivCaption = "Time/div";
inline constexpr std::string_view kZoomOutTooltip = "Zoom out  ( - )";
inline constexpr std::string_view kZoomInTooltip = "Zoom in  ( + )";
inline constexpr std::string_view kTimeDivTooltip = "Time per division — window {window}\nRight-click to reset";
inline constexpr std::string_view kResetScaleEntry = "Reset to default scale";
inline constexpr std::string_view kFitLabel = "Fit";
inline constexpr std::string_view kFitTooltip = "Fit the complete recording  ( F )";
inline constexpr std::string_view kFollowLabel = "Follow";
inline constexpr std::string_view kFollowTooltip = "Keep the newest samples in view  ( End )";
inline constexpr std::string_view kCursorsCaption = "Cursors";
inline constexpr std::string_view kClearCursorsLabel = "Clear";
inline constexpr std::string_view kClearCursorsTooltip = "Clear all cursors";
inline constexpr std::string_view kViewTooltip = "Row height (S / M / L), trace filters and color legend";
inline constexpr std::string_view kScansCaption = "Scans";
inline constexpr std::string_view kScansTooltip = "Every captured scan with its local date and start time";
inline constexpr std::string_view kOverflowTooltip = "More waveform controls";
inline constexpr std::string_view kHelpEntry = "Mouse and keyboard";
inline constexpr std::string_view kHelpText =
    "Mouse\n  Ctrl+wheel  zoom at pointer\n  Shift+wheel  pan\n  Drag plot  zoom to range\n  Click ruler  place cursor\n"
    "  Drag name column edge  resize\n\nKeyboard (pointer over waveform)\n  + / -  zoom      F  fit      Home / End\n"
    "  ← / →  pan (Shift = page)\n  1 2 3  select cursor A B C\n  N / P  next / previous edge\n  Esc  deselect cursor";

// The compact toolbar of the compare panes and the CPU package waveform.
inline constexpr std::string_view kCompactZoomOutTooltip = "Zoom out";
inline constexpr std::string_view kCompactZoomInTooltip = "Zoom in";
inline constexpr std::string_view kCompactFitTooltip = "Fit the complete recording";
inline constexpr std::string_view kInputLabel = "Input";
inline constexpr std::string_view kOutputLabel = "Output";
inline constexpr std::string_view kMarkersCaption = "Markers";
inline constexpr std::string_view kCompactHint = "Shift+wheel: pan  Ctrl+wheel: zoom  drag: range zoom";

inline constexpr std::size_t kCursorCount = 3;
inline constexpr std::array<std::string_view, kCursorCount> kCursorLabels = {"A", "B", "C"};

// "View  M" (translated).
std::string view_button_label(bool chinese, capture::RowHeight height);
// "Scans  3" (translated).
std::string scans_entry_label(bool chinese, std::size_t count);
// The Time/div tooltip with the ten-division window ("100.000 ms").
std::string time_div_tooltip(bool chinese, double micros_per_div);

// The Time/div field in the chosen unit: its value and its range.
struct TimeDivField {
    double value = 0.0;
    double min = 0.0;
    double max = 0.0;
};
TimeDivField time_div_field(double micros_per_div, capture::TimeScaleUnit unit);

// A time per division typed or dragged into the field (already in µs): ignored when not a
// positive number or no change; else brought into range with the window's centre kept in
// place. The unit stays as the user chose it. True when it changed the scale.
bool set_time_per_division(TimeScaleFields f, double micros_per_div);

// A click on cursor k's button: disarms it when armed, else arms it.
void click_cursor_button(capture::WaveformViewState& view, std::size_t cursor);
bool any_cursor_set(const capture::WaveformViewState& view);
// All three cursors and the armed cursor to none.
void clear_cursors(capture::WaveformViewState& view);

// Cursor k's tooltip: the key hint, then its position and the wall-clock time of the first
// capture segment holding it, when it has a time.
std::string cursor_tooltip(bool chinese, std::size_t cursor, std::optional<std::uint64_t> time_us,
                           std::span<const model::CaptureSegment> segments);
// The compact toolbar's marker tooltip.
std::string marker_tooltip(bool chinese, std::size_t cursor);
// "A 1.250 ms": a set marker's label beside the compact toolbar.
std::string marker_time_text(std::size_t cursor, std::uint64_t time_us);

}  // namespace qv::waveform
