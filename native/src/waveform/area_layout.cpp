/*
 * Computes where the time ruler's ticks, labels, badges and cursors go, and applies keys and tail
 * following to the view. Times are in microseconds and become x positions by their share of the
 * visible window, which x_of_time() and ruler_time_at() convert in opposite directions. The layout
 * functions only read the view; place_ruler_cursor(), apply_view_keys(), follow_after_strip() and
 * count_render_frame() change it. Callers measure label widths themselves and pass them in.
 */
#include "waveform/area_layout.h"

#include "capture/waveform_history.h"
#include "waveform/navigation.h"
#include "waveform/text_format.h"
#include "capture/waveform_view_state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace qv::waveform {
namespace {

// Distances and gaps are in the same units as PlotSpan; the two arrow shares are fractions handed
// to step_view().
constexpr double kGrabDistance = 10.0;
constexpr int kMinorPerDivision = 5;
constexpr double kLabelGap = 8.0;
constexpr double kLabelOverhang = 2.0;
constexpr double kBoxGap = 4.0;
constexpr double kArrowShare = 0.1;
constexpr double kShiftArrowShare = 0.8;
constexpr auto kRateWindow = std::chrono::milliseconds(500);

const auto& cursor_slots(TimeScaleFields& f) { return f.view.time_slots; }

}  // namespace

float value_column_width(bool has_bus_rows) { return has_bus_rows ? 108.0f : 40.0f; }

// The floor wins in a small window: 400 available gives 374, but 100 gives 120, more than there
// is.
float lane_area_max_height(float available_height) { return std::max(available_height - 26.0f, 120.0f); }

// At least 1, so that dividing by the width stays finite for an empty or reversed span.
double PlotSpan::width() const { return std::max(right - left, 1.0); }

// Times outside the window are not clamped and land outside the plot. With a window of 2000 from
// 1000 and a plot from 100 to 500, t = 1500 has fraction 0.25 and lands at 200.
double x_of_time(TimeScaleFields f, const PlotSpan& plot, double t) {
    const double fraction = (t - f.view.view_start_us) / f.window_us();
    return plot.left * (1.0 - fraction) + plot.right * fraction;
}

bool time_in_window(TimeScaleFields f, double t) {
    return t >= f.view.view_start_us && t <= f.view.view_start_us + f.window_us();
}

// Chooses the cursor a ruler click acts on: the nearest visible one in reach, else the armed one,
// else the first unset one, else slot 0.
std::size_t ruler_slot_at(TimeScaleFields f, const PlotSpan& plot, double pointer_x) {
    std::optional<std::size_t> nearest;
    double best = kGrabDistance;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& c = cursor_slots(f)[capture::kMarkerA + i];
        if (!c || !time_in_window(f, static_cast<double>(*c))) continue;
        const double d = std::fabs(x_of_time(f, plot, static_cast<double>(*c)) - pointer_x);
        // The first test lets a cursor exactly 10 away qualify; the second keeps the lower slot
        // when two are equally near.
        if (d <= best && (!nearest || d < best)) {
            nearest = i;
            best = d;
        }
    }
    if (nearest) return *nearest;
    if (f.view.armed_cursor && *f.view.armed_cursor < 3) return *f.view.armed_cursor;
    for (std::size_t i = 0; i < 3; ++i)
        if (!cursor_slots(f)[capture::kMarkerA + i]) return i;
    return 0;
}

std::uint64_t ruler_time_at(TimeScaleFields f, const PlotSpan& plot, double pointer_x) {
    const double fraction = std::clamp((pointer_x - plot.left) / plot.width(), 0.0, 1.0);
    const double t = f.view.view_start_us + fraction * f.window_us();
    // Clamped before the cast, because converting a negative double to an unsigned integer is
    // undefined. The upper limit is the capture's end, or 0 without one, so no cursor lands beyond
    // the data.
    return static_cast<std::uint64_t>(std::round(std::clamp(t, 0.0, static_cast<double>(f.capture_end_us.value_or(0)))));
}

void place_ruler_cursor(TimeScaleFields f, const PlotSpan& plot, std::size_t slot, double pointer_x) {
    if (!f.capture_end_us || slot > 2) return;
    f.view.time_slots[capture::kMarkerA + slot] = ruler_time_at(f, plot, pointer_x);
    // Left on, following would let follow_after_strip() move the view back to the tail, away from
    // the placed cursor.
    f.view.follow_tail = false;
}

// 1500 gives "1.500 ms", while 12.5 stays "12.5 µs" with no padding.
std::string ruler_time_text(double t) {
    char buffer[64];
    if (t >= 1'000'000.0) {
        std::snprintf(buffer, sizeof buffer, "%.3f s", t / 1'000'000.0);
        return buffer;
    }
    if (t >= 1'000.0) {
        std::snprintf(buffer, sizeof buffer, "%.3f ms", t / 1'000.0);
        return buffer;
    }
    // The shortest text that reads back as the same number.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, t);
    // to_chars writes no terminating zero, so the string must be built up to end.
    if (ec != std::errc()) return "0 µs";
    return std::string(buffer, end) + " µs";
}

std::string ruler_time_text(double t, double resolution_us) {
    // Written as a negation so that NaN is caught as well; such a resolution falls back to the
    // plain form.
    if (!(resolution_us > 0) || !std::isfinite(resolution_us)) return ruler_time_text(t);
    // The unit ruler_time_text picks; its three decimals are the least, as many more as one
    // pixel resolves up to whole microseconds (six in seconds, three past the point in ms).
    const double divisor = t >= 1'000'000.0 ? 1'000'000.0 : t >= 1'000.0 ? 1'000.0 : 1.0;
    const char* unit = divisor == 1'000'000.0 ? "s" : divisor == 1'000.0 ? "ms" : "\xC2\xB5s";
    // Decimals needed for one pixel to show. At t = 2500000 and 100 µs per pixel the ratio is
    // 0.0001, so four decimals give "2.5000 s". The small term stops a rounding error in the
    // logarithm from adding a fifth.
    const double needed = std::ceil(-1e-9 - std::log10(resolution_us / divisor));
    // In milliseconds both limits are 3, so the count is fixed there; it varies from 3 to 6 in
    // seconds and from 0 to 3 in microseconds.
    const double most = divisor == 1.0 ? 3.0 : std::log10(divisor);
    const double least = divisor == 1.0 ? 0.0 : 3.0;
    const int decimals = static_cast<int>(std::clamp(needed, least, most));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f %s", decimals, t / divisor, unit);
    return buffer;
}

// Centred on x, then pushed inside: with a plot from 100 to 500, a box 60 wide at x = 490 starts
// at 440. The left limit is applied last, so a box wider than the plot starts at its left edge.
double time_box_left(double x, double box_width, const PlotSpan& plot) {
    return std::max(plot.left, std::min(x - box_width / 2.0, plot.right - box_width));
}

std::vector<double> minor_tick_xs(const PlotSpan& plot) {
    const double d = plot.width() / kDivisions;
    std::vector<double> xs;
    // k runs from 1 to 4 and skips the positions of the major ticks. The fixed 10 has to agree
    // with kDivisions.
    for (int i = 0; i < 10; ++i)
        for (int k = 1; k < kMinorPerDivision; ++k)
            xs.push_back(plot.left + d * (i + static_cast<double>(k) / kMinorPerDivision));
    return xs;
}

std::vector<MajorTick> major_ticks(TimeScaleFields f, const PlotSpan& plot) {
    const double d = plot.width() / kDivisions;
    const double window = f.window_us();
    const double window_end = f.view.view_start_us + window;
    std::vector<MajorTick> ticks;
    // Both edges get a tick, so there is one more tick than divisions.
    for (int i = 0; i <= 10; ++i) {
        const double t = f.view.view_start_us + window * i / kDivisions;
        ticks.push_back({plot.left + i * d, format_time_label(t, window_end, f.view.micros_per_div)});
    }
    return ticks;
}

// Works greedily from the left. With ticks at 100, 140 and 180 and labels 50 wide, the first
// covers 103 to 153; the second starts at 143, inside the gap up to 161, and is dropped; the third
// starts at 183 and fits. A tick without a width stays hidden.
std::vector<bool> tick_labels_shown(std::span<const MajorTick> ticks, std::span<const double> widths,
                                    const PlotSpan& plot, std::optional<TimeBox> box) {
    constexpr double kLabelInset = 3.0;
    std::vector<bool> shown(ticks.size(), false);
    std::optional<double> last_right;
    for (std::size_t i = 0; i < ticks.size() && i < widths.size(); ++i) {
        const double left = ticks[i].x + kLabelInset;
        const double right = left + widths[i];
        // Measured from the last label shown, so a dropped label takes no room from the next one.
        if (last_right && left <= *last_right + kLabelGap) continue;
        if (right > plot.right + kLabelOverhang) continue;
        if (box && left < box->right + kBoxGap && right > box->left - kBoxGap) continue;
        shown[i] = true;
        last_right = right;
    }
    return shown;
}

std::optional<Span> cursor_span_line(TimeScaleFields f, const PlotSpan& plot) {
    const auto& a = f.view.time_slots[capture::kMarkerA];
    const auto& b = f.view.time_slots[capture::kMarkerB];
    if (!a || !b) return std::nullopt;
    auto x = [&](std::uint64_t t) {
        // Clamping ends the line at the plot's edge when a cursor is out of view. If both are out
        // on the same side, the ends coincide and no line is returned.
        const double fraction = std::clamp((static_cast<double>(t) - f.view.view_start_us) / f.window_us(), 0.0, 1.0);
        return plot.left * (1.0 - fraction) + plot.right * fraction;
    };
    const Span s{x(std::min(*a, *b)), x(std::max(*a, *b))};
    if (s.to - s.from <= 1.0) return std::nullopt;
    return s;
}

// The trigger comes first, then A to C; an unset time or one outside the window yields no badge.
std::vector<RulerBadge> ruler_badges(TimeScaleFields f, const PlotSpan& plot) {
    std::vector<RulerBadge> badges;
    auto add = [&](char letter, Rgba fill, std::optional<std::uint64_t> t) {
        if (t && time_in_window(f, static_cast<double>(*t)))
            badges.push_back({letter, fill, x_of_time(f, plot, static_cast<double>(*t))});
    };
    add('T', kTriggerColour, f.view.trigger.fired_time_us);
    for (std::size_t i = 0; i < 3; ++i)
        add(static_cast<char>('A' + i), kCursorColours[i], f.view.time_slots[capture::kMarkerA + i]);
    return badges;
}

void apply_view_keys(TimeScaleFields f, std::span<const std::vector<std::uint64_t>> change_lists, const ViewKeys& keys) {
    capture::WaveformViewState& v = f.view;
    // Evaluated at each zoom call, so it uses the window left by a fit or zoom earlier in the same
    // call. Without a hover time the zoom is centred.
    auto anchor = [&] {
        if (!v.hover_time_us) return 0.5;
        return std::clamp((*v.hover_time_us - f.view.view_start_us) / f.window_us(), 0.0, 1.0);
    };
    if (keys.fit) fit_time_scale(f);
    if (keys.zoom_in) zoom_time_scale(f, true, anchor());
    if (keys.zoom_out) zoom_time_scale(f, false, anchor());
    const double arrow = keys.shift ? kShiftArrowShare : kArrowShare;
    if (keys.left) step_view(f, -arrow);
    if (keys.right) step_view(f, arrow);
    if (keys.home) view_home(f);
    if (keys.end) view_end(f);
    for (std::size_t i = 0; i < 3; ++i) {
        if (!keys.arm[i]) continue;
        // The same key disarms its cursor again. If several arm keys arrive together, the slots
        // are handled in turn and the last one decides.
        if (v.armed_cursor == i)
            v.armed_cursor.reset();
        else
            v.armed_cursor = i;
    }
    // Comes after the arming loop, so Escape wins over an arm key in the same call.
    if (keys.escape) {
        v.armed_cursor.reset();
        v.zoom_drag_start_us.reset();
        v.zoom_drag_end_us.reset();
    }
    if (keys.next_edge) jump_to_edge(f, change_lists, true);
    if (keys.previous_edge) jump_to_edge(f, change_lists, false);
}

void follow_after_strip(TimeScaleFields f, double start_before_us) {
    const double max_start = f.max_start_us();
    // A start that moved by more than 0.5 µs decides anew whether to follow: yes only within 1 µs
    // of the latest start. A view that has not moved keeps its setting, and if following it
    // advances to the new end.
    if (std::fabs(f.view.view_start_us - start_before_us) > 0.5)
        f.view.follow_tail = std::fabs(max_start - f.view.view_start_us) < 1.0;
    if (f.view.follow_tail) f.view.view_start_us = max_start;
}

// The first call only opens the measuring window; the rate keeps its old value until 500 ms have
// passed.
void count_render_frame(capture::WaveformViewState& view, std::chrono::steady_clock::time_point now) {
    view.render_frames += 1;
    if (!view.render_fps_since) {
        view.render_fps_since = now;
        return;
    }
    const auto elapsed = now - *view.render_fps_since;
    if (elapsed < kRateWindow) return;
    // Divides by the time really elapsed, which may exceed the window: 30 frames in 0.5 s give 60,
    // in 0.6 s 50.
    view.render_fps = static_cast<float>(view.render_frames / std::chrono::duration<double>(elapsed).count());
    view.render_frames = 0;
    view.render_fps_since = now;
}

}  // namespace qv::waveform
