/*
 * Turns view state into toolbar texts and applies toolbar actions back to that state. Times stay
 * in microseconds and are divided by a unit factor just for the Time/div field. Cursor times sit
 * in consecutive slots from kMarkerA on, while the armed cursor is a separate index, so clearing
 * has to reset both.
 */
#include "waveform/toolbar_model.h"

#include "i18n/translate.h"
#include "waveform/text_format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv::waveform {

std::string view_button_label(bool chinese, capture::RowHeight height) {
    return i18n::translate_fill(chinese, "View  {density}", {{"density", std::string(1, capture::row_height_letter(height))}});
}

std::string scans_entry_label(bool chinese, std::size_t count) {
    return i18n::translate_fill(chinese, "Scans  {count}", {{"count", count}});
}

std::string time_div_tooltip(bool chinese, double micros_per_div) {
    return i18n::translate_fill(chinese, kTimeDivTooltip, {{"window", format_toolbar_time(kDivisions * micros_per_div)}});
}

TimeDivField time_div_field(double micros_per_div, capture::TimeScaleUnit unit) {
    // With a factor of 1'000, a scale of 10'000 µs shows as 10 in a range of 0.1 to 60'000.
    const double factor = time_scale_unit_factor_us(unit);
    return {micros_per_div / factor, kMinMicrosPerDiv / factor, kMaxMicrosPerDiv / factor};
}

bool set_time_per_division(TimeScaleFields f, double micros_per_div) {
    // Tested before the clamp, which would turn infinity into the maximum and let NaN through.
    if (!std::isfinite(micros_per_div) || !(micros_per_div > 0.0)) return false;
    const double v = std::clamp(micros_per_div, kMinMicrosPerDiv, kMaxMicrosPerDiv);
    const double old = f.view.micros_per_div;
    // Compared after the clamp, so a too large entry at the maximum scale is no change. From 100
    // µs up, neighbouring doubles differ by more than epsilon, so this is a test for equality.
    if (std::fabs(v - old) < std::numeric_limits<double>::epsilon()) return false;
    f.view.micros_per_div = v;
    f.view.scale_index = nearest_time_div_step(v);
    // The centre lies five divisions from the left edge. Going from 10'000 to 20'000 µs with the
    // start at 100'000 keeps 150'000 in the middle by moving the start to 50'000; near the ends of
    // the recording the clamp may shift it.
    clamp_view_window(f, f.view.view_start_us + 5.0 * old - 5.0 * v);
    return true;
}

void click_cursor_button(capture::WaveformViewState& view, std::size_t cursor) {
    if (view.armed_cursor == cursor) view.armed_cursor.reset();
    else view.armed_cursor = cursor;
}

bool any_cursor_set(const capture::WaveformViewState& view) {
    // Tests whether the slot holds a value, so a cursor at time 0 counts as set.
    for (std::size_t k = 0; k < kCursorCount; ++k)
        if (view.time_slots[capture::kMarkerA + k]) return true;
    return false;
}

void clear_cursors(capture::WaveformViewState& view) {
    for (std::size_t k = 0; k < kCursorCount; ++k) view.time_slots[capture::kMarkerA + k].reset();
    view.armed_cursor.reset();
}

std::string cursor_tooltip(bool chinese, std::size_t cursor, std::optional<std::uint64_t> time_us,
                           std::span<const model::CaptureSegment> segments) {
    std::string text = i18n::translate_fill(
        chinese,
        "Cursor {label}  ( {key} )\nSelect, then click in the plot — or click the time ruler directly.\n"
        "N / P: move to next / previous edge of the hovered signal.",
        {{"label", kCursorLabels[cursor]}, {"key", cursor + 1}});
    if (!time_us) return text;
    text += "\n\n";
    text += i18n::translate_fill(chinese, "Position {time}", {{"time", format_toolbar_time(static_cast<double>(*time_us))}});
    if (const auto wall = cursor_wall_clock(segments, *time_us)) {
        text += "\n";
        text += i18n::translate_fill(chinese, "System time {clock}  ({date})", {{"clock", wall->clock}, {"date", wall->date}});
    }
    return text;
}

std::string marker_tooltip(bool chinese, std::size_t cursor) {
    return i18n::translate_fill(chinese, "Select marker {label}, then click or drag in the waveform", {{"label", kCursorLabels[cursor]}});
}

std::string marker_time_text(std::size_t cursor, std::uint64_t time_us) {
    return std::string(kCursorLabels[cursor]) + " " + format_toolbar_time(static_cast<double>(time_us));
}

}  // namespace qv::waveform
