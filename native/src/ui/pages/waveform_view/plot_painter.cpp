/*
 * Paints one frame of the waveform, back to front, since the order of the calls decides what
 * covers what. paint_waveform_plot gathers the geometry, the time window and the point budgets
 * into a Frame, and the helpers use it to turn times into x and row numbers into y. Each bus or
 * pin row asks for the changes in the window, walks them in pairs through for_each_step and
 * collects strokes in the Frame's batch, which it flushes before drawing its value box. Painting
 * also refreshes and resizes the bus timelines kept in the record's view.
 */
#include "ui/pages/waveform_view/plot_painter.h"

#include "i18n/translate.h"
#include "ui/pages/waveform_view/plot_draw.h"
#include "ui/widgets/widget_names.h"
#include "waveform/area_layout.h"
#include "waveform/cached_span.h"
#include "capture/bus_timeline.h"
#include "waveform/pin_lanes.h"
#include "waveform/plot_rules.h"
#include "waveform/text_format.h"
#include "waveform/view_queries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace qv::ui::pages::waveform_view {
namespace {

namespace wf = qv::waveform;
using wf::Rgba;
using wf::kColumnBackground;
using wf::kHoverRowFill;
using wf::kRowSeparator;

constexpr Rgba kWidgetBackground{13, 13, 13, 255};
// Premultiplied, so this is white at alpha 3. Over the widget background it lifts each channel
// from 13 to about 16.
constexpr Rgba kOddRowFill{3, 3, 3, 3};
constexpr Rgba kMinorGrid{27, 27, 27, 255};
constexpr Rgba kMajorGrid{42, 42, 42, 255};
constexpr Rgba kValueText{230, 230, 230, 255};
constexpr Rgba kBusValueBoxFill{34, 34, 34, 255};
constexpr Rgba kHoverLine{102, 102, 102, 90};
constexpr Rgba kWhite{255, 255, 255, 255};
constexpr float kLabelInset = 12.0f;
constexpr float kLabelColumnGap = 6.0f;
constexpr float kMinNumberRoom = 60.0f;
constexpr float kMinorGridDivision = 60.0f;

// Everything a row needs that is the same for every row of the frame.
struct Frame {
    // These first three members are set by position where the Frame is made and have no defaults,
    // so they must stay first and in this order.
    wf::WaveformRecord record;
    ImDrawList& draw;
    const shell::UiFonts& fonts;
    ImVec2 w_min{}, w_max{};
    float p_left = 0.0f, p_right = 0.0f;
    ImVec2 clip_min{}, clip_max{};
    float row_height = 32.0f;
    capture::RowHeight size = capture::RowHeight::Normal;
    double view_start = 0.0;
    double window = 1.0;
    std::optional<std::uint64_t> capture_end{};
    wf::QueryWindow query{};
    std::uint64_t pin_budget = 2;
    // The time the value column reads. Without one, a pin's box shows the last point of its
    // visible lists.
    std::optional<std::uint64_t> value_time{};
    // On screen, the span whose samples only the disk cache holds (cached_span.h).
    std::optional<std::pair<ImVec2, ImVec2>> cached_band{};
    // Shared by the rows, but emptied at the end of each row's trace, so no stroke leaks into the
    // next row and the storage is reused.
    StrokeBatch strokes{};

    // 0 at the left edge of the window and 1 at the right. A view starting at 1000 with a window
    // of 500 puts 1250 at 0.5. The window must be above zero, which paint_waveform_plot ensures.
    double fraction(double t) const { return (t - view_start) / window; }
    float x_at(double f) const { return static_cast<float>(p_left * (1.0 - f) + p_right * f); }
    // For spans that may cross an edge: the part outside the window collapses onto that edge.
    // Single marks use x_inside instead, or they would pile up at the border.
    float x_clamped(double t) const { return x_at(std::clamp(fraction(t), 0.0, 1.0)); }
    // The x of a time inside the window, or none outside it.
    std::optional<float> x_inside(double t) const {
        // Written as a negated range test so that a NaN also counts as outside.
        const double f = fraction(t);
        if (!(f >= 0.0 && f <= 1.0)) return std::nullopt;
        return x_at(f);
    }
    float row_top(std::size_t r) const { return w_min.y + static_cast<float>(r) * row_height; }
    // Only the rows that meet the clip rectangle are painted.
    wf::LaneRange visible_rows(std::size_t total_rows) const {
        // When the widget and the clip rectangle do not overlap sideways, no row can be seen,
        // whatever their heights.
        if (!(w_min.x < clip_max.x && w_max.x > clip_min.x)) return {0, 0};
        return wf::visible_lane_rows(clip_min.y - w_min.y, clip_max.y - w_min.y, row_height, total_rows);
    }
    ImFont* mono() const { return fonts.monospace; }
    ImFont* mono_small() const { return fonts.mono_small ? fonts.mono_small : fonts.monospace; }
    // The small face for a text that it can show, else the monospace family scaled down.
    ImFont* mono_small(std::string_view text) const { return font_for(text, mono_small(), fonts.monospace); }
};

// Each step of the visible lists, a point and the one after it, with the x of both clamped to
// the plot: a row draws what lies between them.
template <typename Lists, typename Step>
void for_each_step(const Frame& f, const Lists& lists, Step step) {
    for (const auto& list : lists) {
        // The last point of a list starts no step, and no pair spans two lists, so nothing is
        // drawn across the gap between them. A list of one point draws nothing. Writing i + 1 <
        // size also avoids the wraparound that size - 1 would give for an empty list.
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            const float xa = f.x_clamped(static_cast<double>(list[i].time_us));
            const float xb = f.x_clamped(static_cast<double>(list[i + 1].time_us));
            step(list[i], list[i + 1], xa, xb);
        }
    }
}

void vertical_line(ImDrawList& draw, float x, float top, float bottom, ImU32 colour, float width) {
    draw.AddLine(ImVec2(x, top), ImVec2(x, bottom), colour, width);
}

void paint_backgrounds(Frame& f, std::size_t total_rows) {
    f.draw.AddRectFilled(f.w_min, f.w_max, im_colour(kWidgetBackground));
    f.draw.AddRectFilled(f.w_min, ImVec2(f.p_left, f.w_max.y), im_colour(kColumnBackground));
    f.draw.AddRectFilled(ImVec2(f.p_right, f.w_min.y), f.w_max, im_colour(kColumnBackground));
    const auto hover = f.record.view.hover_row;
    const auto rows = f.visible_rows(total_rows);
    for (std::size_t r = rows.first; r < rows.last; ++r) {
        const float top = f.row_top(r);
        // An unset hover row compares unequal to every row number. The hover fill covers the whole
        // width, while the odd-row fill stays inside the plot and gives way to it.
        if (hover == r) {
            f.draw.AddRectFilled(ImVec2(f.w_min.x, top), ImVec2(f.w_max.x, top + f.row_height), im_colour(kHoverRowFill));
        } else if (r % 2 == 1) {
            f.draw.AddRectFilled(ImVec2(f.p_left, top), ImVec2(f.p_right, top + f.row_height), im_colour(kOddRowFill));
        }
    }
}

void paint_grid(Frame& f) {
    const float d = (f.p_right - f.p_left) / 10.0f;
    // Minor lines are left out when they would crowd. A plot 800 points wide has divisions of 80
    // and gets lines every 16 points; at 500 wide the divisions are 50 and it gets none.
    if (d >= kMinorGridDivision) {
        const ImU32 minor = im_colour(kMinorGrid);
        // k runs from 1 to 4 because 0 and 5 would fall on the division borders, where the major
        // lines go.
        for (int i = 0; i < 10; ++i)
            for (int k = 1; k <= 4; ++k)
                vertical_line(f.draw, f.p_left + (static_cast<float>(i) + static_cast<float>(k) / 5.0f) * d, f.w_min.y,
                              f.w_max.y, minor, 1.0f);
    }
    const ImU32 major = im_colour(kMajorGrid);
    // The line at the left edge is missing here because paint_waveform_plot draws it later, over
    // the cached band. The last line takes p_right itself, so rounding in ten times d cannot move
    // it off the edge.
    for (int i = 1; i <= 10; ++i)
        vertical_line(f.draw, i == 10 ? f.p_right : f.p_left + static_cast<float>(i) * d, f.w_min.y, f.w_max.y, major,
                      1.0f);
}

void paint_segment_marks(Frame& f) {
    const auto& segments = f.record.history.segments();
    const ImU32 line = IM_COL32(140, 152, 171, 115);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // A segment that starts outside the window gets no mark but still counts, so the third
        // segment is S3 even when the first two are out of view.
        const auto x = f.x_inside(static_cast<double>(segments[i].start_us));
        if (!x) continue;
        vertical_line(f.draw, *x, f.w_min.y, f.w_max.y, line, 1.0f);
        text_at(f.draw, f.mono_small(), 11.0f, ImVec2(*x + 4.0f, f.w_min.y + 18.0f), Anchor::LeftTop,
                im_colour(wf::kGreyText), "S" + std::to_string(i + 1));
    }
}

void paint_cursors(Frame& f) {
    const auto& slots = f.record.view.time_slots;
    const auto armed = f.record.view.armed_cursor;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!slots[i]) continue;
        const auto x = f.x_inside(static_cast<double>(*slots[i]));
        if (!x) continue;
        // The slot index also picks the colour, so the order of the slots and of kCursorColours
        // must agree. The armed cursor is drawn thicker.
        vertical_line(f.draw, *x, f.w_min.y, f.w_max.y, im_colour(wf::scaled(wf::kCursorColours[i], 0.9)),
                      armed == i ? 2.0f : 1.25f);
    }
    const auto a = slots[capture::kMarkerA], b = slots[capture::kMarkerB];
    if (!a || !b) return;
    // Sorted, because marker A may lie after marker B.
    const double lo = static_cast<double>(std::min(*a, *b)), hi = static_cast<double>(std::max(*a, *b));
    const double window_end = f.view_start + f.window;
    // Without this test, a span wholly outside the window would be cut to reversed ends below. A
    // span that overlaps is trimmed: with a window from 1000 to 1500 and markers at 900 and 1200,
    // the shading runs from fraction 0 to 0.4.
    if (hi < f.view_start || lo > window_end) return;
    const float x1 = f.x_at(f.fraction(std::max(lo, f.view_start)));
    const float x2 = f.x_at(f.fraction(std::min(hi, window_end)));
    f.draw.AddRectFilled(ImVec2(x1, f.w_min.y), ImVec2(x2, f.w_max.y), IM_COL32(250, 204, 21, 10));
}

// Where the span only the disk cache holds meets the plot, clipped to what is on screen.
std::optional<std::pair<ImVec2, ImVec2>> cached_band_of(const Frame& f) {
    const auto span = wf::cached_only_span(f.record.history);
    if (!span) return std::nullopt;
    const double from = static_cast<double>(span->from_us), to = static_cast<double>(span->to_us);
    if (to <= f.view_start || from >= f.view_start + f.window) return std::nullopt;
    // The times are clamped to the plot first and then to the clip rectangle. The label is centred
    // in this result, so it sits in the middle of the part that can be seen.
    const float left = std::max(f.x_clamped(from), f.clip_min.x), right = std::min(f.x_clamped(to), f.clip_max.x);
    const float top = std::max(f.w_min.y, f.clip_min.y), bottom = std::min(f.w_max.y, f.clip_max.y);
    if (!(right > left && bottom > top)) return std::nullopt;
    return std::pair{ImVec2(left, top), ImVec2(right, bottom)};
}

// Hatched under the traces: the lanes there show only what the memory part still knows.
void paint_cached_band(Frame& f) {
    if (!f.cached_band) return;
    const auto [a, b] = *f.cached_band;
    f.draw.AddRectFilled(a, b, IM_COL32(120, 132, 150, 16));
    f.draw.PushClipRect(a, b, true);
    constexpr float kHatchStep = 14.0f;
    const ImU32 hatch = IM_COL32(120, 132, 150, 38);
    // Each line rises at 45 degrees, so it ends one band height to the right of where it starts.
    // Starting that far left of the band covers its top left corner: a band 200 high at x 100 has
    // its first line from x -100 to 100. The clip rectangle trims the overhang.
    for (float x = a.x - (b.y - a.y); x < b.x; x += kHatchStep)
        f.draw.AddLine(ImVec2(x, b.y), ImVec2(x + (b.y - a.y), a.y), hatch, 1.0f);
    f.draw.PopClipRect();
}

// Over the rows, so that no trace hides it; left out where the band is too narrow for it.
void paint_cached_band_label(Frame& f) {
    ImFont* font = f.fonts.body;
    if (!f.cached_band || font == nullptr) return;
    const auto [a, b] = *f.cached_band;
    const std::string_view text = wf::kCachedOnlyLabel;
    constexpr float kSize = 12.0f, kPad = 6.0f;
    const ImVec2 size = font->CalcTextSizeA(kSize, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
    // The text is measured with padding on both sides, so a label 80 points wide needs a band of
    // at least 92.
    if (size.x + 2 * kPad > b.x - a.x || size.y + 2 * kPad > b.y - a.y) return;
    const ImVec2 at((a.x + b.x - size.x) / 2.0f, a.y + 28.0f);
    f.draw.AddRectFilled(ImVec2(at.x - kPad, at.y - 3.0f), ImVec2(at.x + size.x + kPad, at.y + size.y + 3.0f),
                         im_colour(kWidgetBackground), 3.0f);
    f.draw.AddText(font, kSize, at, im_colour(wf::kGreyText), text.data(), text.data() + text.size());
}

void paint_empty_state(Frame& f) {
    // Centred in the visible part of the plot, not the whole of it, so the hint stays in view when
    // the rows are taller than the scroll area.
    const float left = std::max(f.p_left, f.clip_min.x), right = std::min(f.p_right, f.clip_max.x);
    const float top = std::max(f.w_min.y, f.clip_min.y), bottom = std::min(f.w_max.y, f.clip_max.y);
    const ImVec2 centre((left + right) / 2.0f, (top + bottom) / 2.0f);
    text_at(f.draw, f.fonts.body, 15.0f, ImVec2(centre.x, centre.y - 10.0f), Anchor::CentreCentre,
            im_colour(wf::kGreyText), i18n::translate_current("No samples captured yet"));
    text_at(f.draw, f.fonts.body, 12.0f, ImVec2(centre.x, centre.y + 12.0f), Anchor::CentreCentre,
            im_colour(wf::scaled(wf::kGreyText, 0.75)),
            i18n::translate_current("Connect the JTAG adapter and Start Scan, or File > Load .QM"));
}

// The separator and colour stripe every row has.
void paint_row_frame(Frame& f, float top, Rgba colour) {
    const float bottom = top + f.row_height;
    f.draw.AddLine(ImVec2(f.w_min.x, bottom), ImVec2(f.w_max.x, bottom), im_colour(kRowSeparator), 1.0f);
    f.draw.AddRectFilled(ImVec2(f.w_min.x + 3.0f, top + 4.0f), ImVec2(f.w_min.x + 6.0f, bottom - 4.0f),
                         im_colour(wf::scaled(colour, 0.85)), 2.0f);
}

// Label texts stay inside the row and the label column.
void push_label_clip(Frame& f, float top) {
    // The clip rectangle is left pushed; the caller must pop it after drawing its texts. It is
    // intersected with the current one, so labels cannot escape the outer clip either.
    f.draw.PushClipRect(ImVec2(f.w_min.x, top), ImVec2(f.p_left - kLabelColumnGap, top + f.row_height), true);
}

void paint_bus_row(Frame& f, std::size_t r, std::size_t bus_index, const wf::WaveformBusRow& row) {
    const float top = f.row_top(r), yc = top + f.row_height / 2.0f;
    paint_row_frame(f, top, wf::kBusTrace);
    if (row.bus) {
        push_label_clip(f, top);
        text_at(f.draw, f.mono(), wf::row_label_font_size(f.size), ImVec2(f.w_min.x + kLabelInset, yc),
                Anchor::LeftCentre, im_colour(wf::kBusTrace), wf::bus_row_label(*row.bus));
        f.draw.PopClipRect();
    }
    // Before the first sample the row keeps its frame and label but gets no trace and no value
    // box.
    if (!f.capture_end) return;

    auto& history = f.record.history;
    auto& timelines = f.record.view.bus_timelines;
    // Timelines are indexed by bus row and grow on demand here. The refresh has to come before the
    // query that receives the pointer, and the pointer is taken only after the resize, which may
    // move the elements.
    if (timelines.size() <= bus_index) timelines.resize(bus_index + 1);
    timelines[bus_index].refresh(row.members, history.change_lists());
    const auto lists = wf::visible_window_times(history.segments(), f.query.start_us, f.query.end_us, row.members,
                                                history.change_lists(),
                                                wf::bus_point_budget(f.pin_budget, row.members.size()),
                                                &timelines[bus_index]);
    const float h = wf::bus_box_half_height(f.size);
    const ImU32 bus = im_colour(wf::kBusTrace), text = im_colour(kValueText);
    // A bus step is two rails, one above and one below the middle, with the value's text between
    // them.
    for_each_step(f, lists, [&](const auto& e, const auto& next, float xa, float xb) {
        f.strokes.horizontal(xa, xb, yc - h, 1.35f, bus);
        f.strokes.horizontal(xa, xb, yc + h, 1.35f, bus);
        // Rails that keep the same text run on unbroken. A change draws two diagonals, a cross 6
        // points wide centred on the time of the next point.
        if (next.text != e.text) {
            f.draw.AddLine(ImVec2(xb - 3.0f, yc - h), ImVec2(xb + 3.0f, yc + h), bus, 1.1f);
            f.draw.AddLine(ImVec2(xb - 3.0f, yc + h), ImVec2(xb + 3.0f, yc - h), bus, 1.1f);
        }
        // The 8 points keep the text clear of the crosses at both ends: a step 40 wide leaves 32
        // for it. Steps narrower than 8 would give a negative width, so the room stops at zero.
        const std::string shown = wf::fit_text_to_width(e.text, std::max(xb - xa - 8.0f, 0.0f));
        if (!shown.empty())
            text_at(f.draw, f.mono_small(shown), 11.0f, ImVec2((xa + xb) / 2.0f, yc), Anchor::CentreCentre, text, shown);
    });
    // The crosses and texts went straight to the draw list, so the rails land over them.
    f.strokes.flush(f.draw);

    // Both tests are needed before back(): there may be no lists, or the last one may be empty.
    const std::string last = lists.empty() || lists.back().empty() ? std::string() : lists.back().back().text;
    const std::string value =
        wf::bus_value_column_text(last, row.members, history.segments(), history.change_lists(), f.value_time);
    // Half the box height, capped so that tall rows do not stretch it. A row of 32 gives 10 and a
    // row of 24 gives 8. The box is 98 points wide and centred at p_right + 54, so text of up to
    // 90 leaves 4 on each side.
    const float g = std::min(f.row_height - 8.0f, 20.0f) / 2.0f;
    const ImVec2 box_min(f.p_right + 5.0f, yc - g), box_max(f.p_right + 103.0f, yc + g);
    f.draw.AddRectFilled(box_min, box_max, im_colour(kBusValueBoxFill), 3.0f);
    f.draw.AddRect(box_min, box_max, im_colour(wf::scaled(wf::kBusTrace, 0.7)), 3.0f, 0, 1.0f);
    const std::string fitted = wf::fit_text_to_width(value, 90.0f);
    text_at(f.draw, f.mono_small(fitted), 11.0f, ImVec2(f.p_right + 54.0f, yc), Anchor::CentreCentre, text, fitted);
}

void paint_pin_label(Frame& f, std::size_t r, const model::Pin& pin, float top, float yc) {
    const ImU32 label_colour = im_colour(f.record.view.hover_row == r ? kWhite : wf::kLightText);
    const ImU32 grey = im_colour(wf::kGreyText);
    const std::string detail = wf::pin_detail_text(pin);
    const float x = f.w_min.x + kLabelInset;
    push_label_clip(f, top);
    // A tall row stacks the name over the detail text. The other sizes, and a tall row without
    // detail, use one line with the pin number at the right end of the column.
    if (f.size == capture::RowHeight::Tall && !detail.empty()) {
        text_at(f.draw, f.mono(), 12.0f, ImVec2(x, yc - 7.0f), Anchor::LeftCentre, label_colour, pin.display_name());
        text_at(f.draw, f.mono(), 11.0f, ImVec2(x, yc + 9.0f), Anchor::LeftCentre, grey, detail);
    } else {
        const ImVec4 box = text_at(f.draw, f.mono(), wf::row_label_font_size(f.size), ImVec2(x, yc),
                                   Anchor::LeftCentre, label_colour, pin.display_name());
        const float column = f.p_left - kLabelColumnGap - f.w_min.x;
        // The number appears only beside a short enough name. With the plot starting 150 points
        // from the widget's left edge, the column is 144: a name 80 wide leaves 64 and shows it,
        // while one 90 wide leaves 54 and hides it.
        if (!pin.number.empty() && column - (box.z - box.x) > kMinNumberRoom)
            text_at(f.draw, f.mono(), 11.0f, ImVec2(f.p_left - 8.0f, yc), Anchor::RightCentre, grey, pin.number);
    }
    f.draw.PopClipRect();
}

// The y of a captured or driven level 0 (low) or 1 (high); high impedance sits in the middle.
struct Levels {
    float high, low, middle;
    float of(std::uint8_t level) const { return level == 1 ? high : level == 0 ? low : middle; }
};

void add_dashes(Frame& f, float xa, float xb, float yc) {
    const ImU32 dash = im_colour(wf::kHighZDash);
    for (const auto& piece : wf::high_impedance_dashes(std::min(xa, xb), std::max(xa, xb)))
        f.strokes.horizontal(piece.from, piece.to, yc, 2.2f, dash);
}

// One step of a trace drawn as a single line: the captured level, coloured by the pin's kind.
void single_trace_step(Frame& f, wf::TraceKind kind, const wf::TracePoint& p, const wf::TracePoint& next, float xa,
                       float xb, const Levels& y) {
    const auto& view = f.record.view;
    const std::uint8_t level = p.captured_level;
    // Level 3 draws neither a line nor the edge leaving it, and the test on the next level below
    // skips the edge into it, so the trace has a gap there.
    if (level == 3) return;
    if (level == 2) {
        add_dashes(f, xa, xb, y.middle);
    } else {
        const float ly = y.of(level);
        switch (kind) {
            case wf::TraceKind::Input:
            case wf::TraceKind::Clock:
                if (view.show_input_trace) f.strokes.horizontal(xa, xb, ly, 1.8f, im_colour(wf::kInputTrace));
                break;
            case wf::TraceKind::Output:
                if (view.show_output_trace) f.strokes.horizontal(xa, xb, ly, 1.8f, im_colour(wf::kOutputTrace));
                break;
            case wf::TraceKind::Bidir:
                // The two lines sit one point above and one point below the level, so that neither
                // hides the other.
                if (view.show_input_trace) f.strokes.horizontal(xa, xb, ly - 1.0f, 1.6f, im_colour(wf::kInputTrace));
                if (view.show_output_trace) f.strokes.horizontal(xa, xb, ly + 1.0f, 1.6f, im_colour(wf::kOutputTrace));
                break;
            case wf::TraceKind::Z: f.strokes.horizontal(xa, xb, ly, 1.5f, im_colour(wf::kHighZEdge)); break;
            default: break;
        }
    }
    const std::uint8_t to = next.captured_level;
    if (to == 3 || to == level) return;
    // An edge into high impedance takes that colour whatever the pin's kind; otherwise the kind
    // decides. The edge stands at xb, the time of the next point, because a level holds until
    // then.
    const Rgba edge = to == 2 ? wf::kHighZEdge : kind == wf::TraceKind::Bidir ? wf::kBidirTrace : wf::trace_kind_colour(kind);
    f.strokes.vertical(xb, y.of(level), y.of(to), 1.4f, im_colour(edge));
}

// One step of an output or bidirectional pin that drives: the captured level where it is seen,
// and the driven level in red.
void two_trace_step(Frame& f, wf::TraceKind kind, const wf::TracePoint& p, const wf::TracePoint& next, float xa,
                    float xb, const Levels& y) {
    const auto& view = f.record.view;
    const bool bidir = kind == wf::TraceKind::Bidir;
    const float captured_offset = bidir ? -1.0f : 0.0f, driven_offset = bidir ? 1.0f : 0.0f;
    const auto binary = [](std::uint8_t level) { return level == 0 || level == 1; };
    // A bidirectional pin shows its captured level beside the driven one. A plain output shows it
    // only while its driver is at level 2, where the driven trace is dashes in the middle.
    if (view.show_input_trace && (bidir || p.driven_level == 2) && binary(p.captured_level)) {
        const ImU32 blue = im_colour(wf::kInputTrace);
        f.strokes.horizontal(xa, xb, y.of(p.captured_level) + captured_offset, 1.6f, blue);
        // The edge is drawn only if the next step will draw its captured line too; otherwise it
        // would lead to a line that is not there.
        if ((bidir || next.driven_level == 2) && binary(next.captured_level) && next.captured_level != p.captured_level)
            f.strokes.vertical(xb, y.of(p.captured_level) + captured_offset, y.of(next.captured_level) + captured_offset,
                               1.4f, blue);
    }
    if (!view.show_output_trace) return;
    const ImU32 red = im_colour(wf::kOutputTrace);
    // Level 2 ignores the offset, so edges meet the dashes exactly at the middle. The caller has
    // already excluded points with no driven level, so the step's own level can be placed.
    const auto driven_y = [&](std::uint8_t level) { return level == 2 ? y.middle : y.of(level) + driven_offset; };
    if (binary(p.driven_level))
        f.strokes.horizontal(xa, xb, driven_y(p.driven_level), 1.6f, red);
    else if (p.driven_level == 2)
        add_dashes(f, xa, xb, y.middle);
    if (next.driven_level != p.driven_level && next.driven_level != wf::kNoDrivenLevel)
        f.strokes.vertical(xb, driven_y(p.driven_level), driven_y(next.driven_level), 1.4f, red);
}

void paint_pin_value_box(Frame& f, float yc, std::optional<std::uint8_t> level, Rgba kind_colour) {
    const auto look = wf::pin_value_box(level, kind_colour);
    // Half the box height: a row of 32 gives 9 and a row of 24 gives 8. The box is 26 points wide
    // around p_right + 20, where the text is centred.
    const float g = std::min(f.row_height - 8.0f, 18.0f) / 2.0f;
    const ImVec2 box_min(f.p_right + 7.0f, yc - g), box_max(f.p_right + 33.0f, yc + g);
    f.draw.AddRectFilled(box_min, box_max, im_colour(look.fill), 3.0f);
    f.draw.AddRect(box_min, box_max, im_colour(look.outline), 3.0f, 0, 1.0f);
    text_at(f.draw, f.mono_small(look.text), 11.0f, ImVec2(f.p_right + 20.0f, yc), Anchor::CentreCentre,
            im_colour(look.text_colour), look.text);
}

void paint_pin_row(Frame& f, std::size_t r, const wf::WaveformPinRow& row) {
    // A row without a pin stays blank, without even a separator or stripe.
    if (row.pin == nullptr) return;
    const wf::TraceKind kind = wf::trace_kind(*row.pin);
    const Rgba kind_colour = wf::trace_kind_colour(kind);
    const float top = f.row_top(r), yc = top + f.row_height / 2.0f;
    paint_row_frame(f, top, kind_colour);
    paint_pin_label(f, r, *row.pin, top, yc);

    auto& history = f.record.history;
    const auto& view = f.record.view;
    // The frame and label are already painted, so a row whose trace is switched off still names
    // its pin. Its value box is skipped along with the trace.
    if (!f.capture_end || !wf::trace_shown(kind, view.show_input_trace, view.show_output_trace)) return;
    if (!history.has_changes(row.pin_index)) return;
    const auto lists = wf::visible_pin_changes(history.segments(), f.query.start_us, f.query.end_us,
                                               history.change_lists()[row.pin_index], f.pin_budget,
                                               history.change_index(row.pin_index));
    if (lists.empty()) return;

    const float m = wf::level_margin(f.size);
    // In the order high, low, middle. Screen y grows downwards, so high is the smaller number: a
    // row of 32 at top 100 with a margin of 8 gives 108, 124 and 116.
    const Levels y{top + m, top + f.row_height - m, yc};
    const bool drives = wf::has_driven_trace(kind);
    for_each_step(f, lists, [&](const wf::TracePoint& p, const wf::TracePoint& next, float xa, float xb) {
        // Decided for each step, not once per pin: a kind with a driven trace falls back to the
        // single line wherever a point carries no driven level.
        if (drives && p.driven_level != wf::kNoDrivenLevel)
            two_trace_step(f, kind, p, next, xa, xb, y);
        else
            single_trace_step(f, kind, p, next, xa, xb, y);
    });
    f.strokes.flush(f.draw);

    if (lists.back().empty()) return;
    // Both branches report the captured level, never the driven one. The fallback is the last
    // point in the visible lists, which need not be the latest in the whole capture.
    const auto level = f.value_time ? wf::level_at(history.segments(), history.change_lists(), row.pin_index, *f.value_time)
                                    : std::optional<std::uint8_t>(lists.back().back().captured_level);
    paint_pin_value_box(f, yc, level, kind_colour);
}

void paint_overlays(Frame& f) {
    const auto& view = f.record.view;
    if (view.hover_time_us) {
        if (const auto x = f.x_inside(*view.hover_time_us))
            vertical_line(f.draw, *x, f.w_min.y, f.w_max.y, im_colour(kHoverLine), 1.0f);
    }
    if (const auto fired = f.record.view.trigger.fired_time_us) {
        if (const auto x = f.x_inside(static_cast<double>(*fired)))
            vertical_line(f.draw, *x, f.w_min.y, f.w_max.y, im_colour(wf::kTriggerColour), 2.0f);
    }
    // The rectangle needs both ends of the drag. They are clamped to the plot and then sorted,
    // since a drag may run to the left.
    if (view.zoom_drag_start_us && view.zoom_drag_end_us) {
        const float x1 = f.x_clamped(*view.zoom_drag_start_us), x2 = f.x_clamped(*view.zoom_drag_end_us);
        const ImVec2 a(std::min(x1, x2), f.w_min.y), b(std::max(x1, x2), f.w_max.y);
        f.draw.AddRectFilled(a, b, IM_COL32(242, 245, 249, 20));
        f.draw.AddRect(a, b, im_colour(wf::kLightText), 0.0f, 0, 1.5f);
        // The duration comes from the unclamped times, so it can be longer than the rectangle
        // suggests. The second argument is the time per point, 10 for a window of 8000 over 800
        // points; the floor of 1 keeps an empty plot from dividing by zero.
        text_at(f.draw, f.mono_small(), 11.0f, ImVec2((x1 + x2) / 2.0f, f.w_min.y + 5.0f), Anchor::CentreTop,
                im_colour(wf::kLightText),
                wf::ruler_time_text(std::fabs(*view.zoom_drag_end_us - *view.zoom_drag_start_us),
                                    f.window / std::max(1.0, static_cast<double>(f.p_right - f.p_left))));
    }
}

void name_widgets(const Frame& f, std::size_t total_rows) {
    // Leaves before any name string is built, so a normal frame pays nothing for the names.
    if (!app::widget_positions().enabled()) return;
    widgets::name_rect("waveform.plot", ImVec2(f.p_left, f.w_min.y), ImVec2(f.p_right, f.w_max.y));
    widgets::name_rect("waveform.labels", f.w_min, ImVec2(f.p_left, f.w_max.y));
    widgets::name_rect("waveform.values", ImVec2(f.p_right, f.w_min.y), f.w_max);
    widgets::name_value("waveform.view_start_us", f.view_start);
    widgets::name_value("waveform.micros_per_div", f.window / wf::kDivisions);
    const auto rows = f.visible_rows(total_rows);
    // Only rows on screen get a name. The number counts all rows with the buses first, so with 2
    // buses the first pin is waveform.row.2.
    for (std::size_t r = rows.first; r < rows.last; ++r) {
        const float top = f.row_top(r);
        widgets::name_rect("waveform.row." + std::to_string(r), ImVec2(f.w_min.x, top),
                           ImVec2(f.w_max.x, top + f.row_height));
    }
}

}  // namespace

void paint_waveform_plot(wf::WaveformRecord record, ImDrawList& draw, const PlotFrame& frame,
                         std::span<const wf::WaveformPinRow> pin_rows, std::span<const wf::WaveformBusRow> bus_rows,
                         const shell::UiFonts& fonts) {
    const auto fields = record.fields();
    Frame f{record, draw, fonts};
    f.w_min = frame.widget_min;
    f.w_max = frame.widget_max;
    f.p_left = frame.plot_left;
    f.p_right = frame.plot_right;
    // Taken from the draw list as it stands on entry, so the caller's clip must already be pushed.
    // It decides which rows are painted and where the band and the empty hint go.
    f.clip_min = draw.GetClipRectMin();
    f.clip_max = draw.GetClipRectMax();
    f.size = record.view.row_height;
    f.row_height = frame.row_height > 0.0f ? frame.row_height : capture::row_height_points(f.size);
    f.view_start = record.view.view_start_us;
    f.window = fields.window_us();
    // fraction() divides by the window, so zero, negative and NaN values are replaced before
    // anything uses it.
    if (!(f.window > 0.0)) f.window = 1.0;
    f.capture_end = record.history.last_time_us();
    f.query = wf::query_window(f.view_start, f.window, f.capture_end);
    // The budget follows the plot's width, which ties the points a row requests to the room it has
    // to show them.
    f.pin_budget = wf::pin_point_budget(static_cast<double>(f.p_right - f.p_left));
    f.value_time = wf::value_column_time(record.view.hover_time_us, record.view.time_slots[capture::kMarkerA]);
    f.cached_band = cached_band_of(f);

    const std::size_t total_rows = bus_rows.size() + pin_rows.size();
    // Drops the timelines of bus rows that are gone. paint_bus_row does the growing.
    if (record.view.bus_timelines.size() > bus_rows.size()) record.view.bus_timelines.resize(bus_rows.size());

    paint_backgrounds(f, total_rows);
    paint_grid(f);
    paint_segment_marks(f);
    paint_cursors(f);
    // The band goes under the rows, while its label is painted after them. The cursors are beneath
    // the traces too, unlike the hover and trigger lines in paint_overlays.
    paint_cached_band(f);
    draw.AddLine(ImVec2(f.p_left, f.w_min.y), ImVec2(f.p_left, f.w_max.y), im_colour(kMajorGrid), 1.0f);
    const auto rows = f.visible_rows(total_rows);
    // Row numbers count the buses first: with 2 buses, row 5 is pin_rows[3].
    for (std::size_t r = rows.first; r < rows.last; ++r) {
        if (r < bus_rows.size())
            paint_bus_row(f, r, r, bus_rows[r]);
        else
            paint_pin_row(f, r, pin_rows[r - bus_rows.size()]);
    }
    // Over the rows, which hold no trace yet: a row's frame drawn after the hint cut its second
    // line at a lane border.
    if (!f.capture_end) paint_empty_state(f);
    paint_cached_band_label(f);
    paint_overlays(f);
    // A compare pane or the CPU package's waveform names nothing: the main waveform's names are
    // its own, whatever is drawn after it.
    if (frame.named) name_widgets(f, total_rows);
}

}  // namespace qv::ui::pages::waveform_view
