/*
 * Stacks the waveform area from top to bottom: time ruler, scrolling lanes, navigation strip. The
 * ruler's row is reserved first but handled and painted only after the lanes, because
 * waveform_panel returns the plot span that maps times to x positions. The view state in the
 * record ties the steps together: the layout clears the hover fields, the panel fills them, and
 * the ruler and the repaint request then read them. scroll_area_with_id wraps the same layout with
 * a compact toolbar for plain pin lists.
 */
#include "ui/pages/waveform_view/vertical_layout.h"

#include "ui/pages/waveform_view/im_colour.h"
#include "ui/pages/waveform_view/area_text.h"
#include "ui/pages/waveform_view/navigation_strip.h"
#include "ui/pages/waveform_view/waveform_panel.h"
#include "ui/pages/waveform_view/waveform_toolbar.h"
#include "ui/shell/scroll_events.h"
#include "ui/widgets/widget_names.h"
#include "waveform/area_layout.h"
#include "waveform/typed_keys.h"

#include <imgui_internal.h>

#include <algorithm>
#include <chrono>

namespace qv::ui::pages::waveform_view {
namespace {

namespace wf = qv::waveform;

// A wheel notch scrolls the lanes by three lines of 16 points.
constexpr float kWheelScrollPoints = 48.0f;
const ImU32 kTickGrey = im_colour(wf::kGreyText);

// Filled right after the invisible button is submitted, because later items replace ImGui's last
// item and the ruler is painted much later.
struct RulerRow {
    ImVec2 min;
    ImVec2 max;
    bool hovered = false;
    bool activated = false;  // pressed this frame
    bool held = false;       // pressed or dragged
};

// The lane area: a child at most `height` high that scrolls by hand, so that a Ctrl or Shift
// wheel reaches the panel's zoom and pan instead of moving the rows.
struct LaneArea {
    ImVec2 min;
    ImVec2 max;
    float scroll = 0.0f;
    float content_height = 0.0f;
    std::optional<wf::PlotSpan> plot;
};

LaneArea lane_area(wf::WaveformRecord record, const PanelRequest& request, float height, const shell::UiFonts& fonts) {
    LaneArea area;
    ImGui::BeginChild("native-waveform-vertical", ImVec2(0, height), false, ImGuiWindowFlags_NoScrollWithMouse);
    // A requested scroll is applied once and cleared; if kept, it would pull the lanes back every
    // frame and defeat the wheel.
    if (record.view.pending_lane_scroll) {
        ImGui::SetScrollY(*record.view.pending_lane_scroll);
        record.view.pending_lane_scroll.reset();
    }
    if (ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows)) {
        float lines = 0.0f;
        for (const auto& e : shell::frame_scroll_events()) {
            if (!e.ctrl && !e.shift && !e.alt) lines += e.dy;
        }
        // A positive dy moves towards the top: one notch at an offset of 100 gives 52, and at 30
        // the clamp gives 0.
        if (lines != 0.0f) ImGui::SetScrollY(std::clamp(ImGui::GetScrollY() - lines * kWheelScrollPoints, 0.0f, ImGui::GetScrollMaxY()));
    }
    area.plot = waveform_panel(record, request, fonts);
    area.min = ImGui::GetWindowPos();
    area.max = ImVec2(area.min.x + ImGui::GetWindowWidth(), area.min.y + ImGui::GetWindowHeight());
    // Scroll values belong to the current window, so they are read before EndChild. The content
    // height is the scroll range plus the visible height: a range of 200 in a 300 point window
    // makes 500.
    area.scroll = ImGui::GetScrollY();
    area.content_height = ImGui::GetScrollMaxY() + ImGui::GetWindowHeight();
    ImGui::EndChild();
    if (request.named) widgets::name_rect("waveform.lanes", area.min, area.max);
    return area;
}

// Maps x linearly to the window's time and holds it at the ends. With the plot starting at 100 and
// 400 wide, a window of 2000 from 1000 and the pointer at 200, the fraction is 0.25 and the result
// 1500.
double pointer_time(wf::TimeScaleFields f, const wf::PlotSpan& plot, float pointer_x) {
    const double fraction = std::clamp((pointer_x - plot.left) / plot.width(), 0.0, 1.0);
    return f.view.view_start_us + fraction * f.window_us();
}

// The press chooses which cursor slot is dragged, and the slot stays fixed until release, so a
// drag keeps to one cursor. A press outside the plot chooses none, so dragging in from there moves
// nothing. While a drag is outside the plot, the cursor stays where it was last placed.
void ruler_interaction(wf::TimeScaleFields f, const RulerRow& ruler, const wf::PlotSpan& plot) {
    const float x = ImGui::GetIO().MousePos.x;
    const bool over_plot = ImGui::IsMousePosValid() && x >= plot.left && x <= plot.right;
    if (f.capture_end_us && over_plot) {
        if (ruler.activated) f.view.ruler_drag_cursor = wf::ruler_slot_at(f, plot, x);
        if (ruler.held && f.view.ruler_drag_cursor) wf::place_ruler_cursor(f, plot, *f.view.ruler_drag_cursor, x);
    }
    if (!ruler.held) f.view.ruler_drag_cursor.reset();
    if (ruler.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

void paint_badge(ImDrawList* draw, const shell::UiFonts& fonts, const wf::RulerBadge& badge, float bottom) {
    const float cy = bottom - 7.0f;
    const float x = static_cast<float>(badge.x);
    const ImVec2 min(x - wf::kBadgeWidth * 0.5f, cy - wf::kBadgeHeight * 0.5f);
    draw->AddRectFilled(min, ImVec2(min.x + wf::kBadgeWidth, min.y + wf::kBadgeHeight), im_colour(badge.fill), 2.0f);
    const char letter[2] = {badge.letter, '\0'};
    anchored_text(draw, fonts.monospace, 11.0f, ImVec2(x, cy), TextAnchor::CentreCentre, IM_COL32(0, 0, 0, 255), letter);
}

// Later drawing covers earlier, so the time box comes last, over ticks and badges. Its extent is
// worked out before the ticks because tick_labels_shown needs it.
void paint_ruler(wf::WaveformRecord record, const RulerRow& ruler, const wf::PlotSpan& plot, const shell::UiFonts& fonts) {
    const wf::TimeScaleFields f = record.fields();
    auto* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(ruler.min, ruler.max, true);
    const float top = ruler.min.y, bottom = ruler.max.y;
    draw->AddRectFilled(ruler.min, ruler.max, IM_COL32(20, 20, 20, 255));
    draw->AddLine(ImVec2(ruler.min.x, bottom - 0.5f), ImVec2(ruler.max.x, bottom - 0.5f), IM_COL32(42, 42, 42, 255), 1.0f);
    if (!record.view.labels_in_drawer) {
        time_ruler_caption(record, draw, ruler.min, ImVec2(static_cast<float>(plot.left) - 4.0f, bottom), fonts);
    }

    // The time under the pointer, else the hovered time, when it lies in the window.
    std::optional<double> label_time;
    // hover_time_us was cleared at the start of the layout, so a value here comes from this
    // frame's panel.
    if (ruler.hovered && ImGui::IsMousePosValid()) label_time = pointer_time(f, plot, ImGui::GetIO().MousePos.x);
    else label_time = record.view.hover_time_us;
    std::optional<wf::TimeBox> box;
    std::string box_text;
    if (label_time && wf::time_in_window(f, *label_time)) {
        // The second argument is the time per point, 5 for a window of 2000 on 400 points; the
        // lower limit of 1 avoids a division by zero.
        box_text = wf::ruler_time_text(*label_time, f.window_us() / std::max(1.0, plot.width()));
        const double width = text_size(fonts.monospace, 11.0f, box_text).x + 10.0;
        const double left = wf::time_box_left(wf::x_of_time(f, plot, *label_time), width, plot);
        box = wf::TimeBox{left, left + width};
    }

    for (double x : wf::minor_tick_xs(plot)) {
        draw->AddLine(ImVec2(static_cast<float>(x), bottom - 4), ImVec2(static_cast<float>(x), bottom), IM_COL32(66, 66, 66, 128), 1.0f);
    }
    const auto ticks = wf::major_ticks(f, plot);
    std::vector<double> widths;
    for (const auto& tick : ticks) widths.push_back(text_size(fonts.monospace, 11.0f, tick.label).x);
    const auto shown = wf::tick_labels_shown(ticks, widths, plot, box);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const float x = static_cast<float>(ticks[i].x);
        draw->AddLine(ImVec2(x, bottom - 9), ImVec2(x, bottom), kTickGrey, 1.0f);
        if (shown[i]) anchored_text(draw, fonts.monospace, 11.0f, ImVec2(x + 3, top + 2), TextAnchor::LeftTop, kTickGrey, ticks[i].label);
    }
    if (auto span = wf::cursor_span_line(f, plot)) {
        draw->AddLine(ImVec2(static_cast<float>(span->from), bottom - 7), ImVec2(static_cast<float>(span->to), bottom - 7),
                      im_colour(wf::kCursorSpanColour), 1.0f);
    }
    for (const auto& badge : wf::ruler_badges(f, plot)) paint_badge(draw, fonts, badge, bottom);
    if (box) {
        const ImVec2 min(static_cast<float>(box->left), top + 1);
        draw->AddRectFilled(min, ImVec2(static_cast<float>(box->right), top + 16), im_colour(wf::kLightText), 3.0f);
        anchored_text(draw, fonts.monospace, 11.0f, ImVec2(min.x + 5, top + 2), TextAnchor::LeftTop, IM_COL32(0, 0, 0, 255), box_text);
    }
    draw->PopClipRect();
}

wf::ViewKeys frame_view_keys() {
    const ImGuiIO& io = ImGui::GetIO();
    wf::ViewKeys keys;
    // Characters come from the typed queue, so letter and sign keys follow the user's keyboard
    // layout; the named keys below repeat while held.
    for (ImWchar c : io.InputQueueCharacters) wf::add_typed_key(keys, static_cast<char32_t>(c));
    auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), true); };
    keys.left = pressed(ImGuiKey_LeftArrow);
    keys.right = pressed(ImGuiKey_RightArrow);
    keys.shift = io.KeyShift;
    keys.home = pressed(ImGuiKey_Home);
    keys.end = pressed(ImGuiKey_End);
    keys.escape = pressed(ImGuiKey_Escape);
    return keys;
}

}  // namespace

void waveform_vertical_layout(wf::WaveformRecord record, std::span<const wf::WaveformPinRow> pin_rows,
                              std::span<const wf::WaveformBusRow> bus_rows, app::FrameContext& ctx, const shell::UiFonts& fonts,
                              bool named) {
    const wf::TimeScaleFields f = record.fields();
    capture::WaveformViewState& view = record.view;

    // The panel sets the hover fields again for this frame.
    const std::optional<std::size_t> previous_hover_row = view.hover_row;
    view.hover_row.reset();
    view.hover_pin.reset();
    view.hover_time_us.reset();
    const ImVec2 area_min = ImGui::GetCursorScreenPos();
    const ImVec2 available = ImGui::GetContentRegionAvail();
    // Inside the area and not under another window: keys typed into the compare window or
    // Settings over the waveform are not the hidden view's.
    const bool pointer_inside =
        ImGui::IsWindowHovered(ImGuiHoveredFlags_ChildWindows | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
        ImGui::IsMouseHoveringRect(area_min, ImVec2(area_min.x + available.x, area_min.y + available.y));

    RulerRow ruler;
    // ImGui does not accept a zero-sized invisible button, hence the minimum of 1.
    ImGui::InvisibleButton("##waveform-ruler", ImVec2(std::max(available.x, 1.0f), wf::kRulerRowHeight));
    ruler.min = ImGui::GetItemRectMin();
    ruler.max = ImGui::GetItemRectMax();
    ruler.hovered = ImGui::IsItemHovered();
    ruler.activated = ImGui::IsItemActivated();
    ruler.held = ImGui::IsItemActive();
    if (named) widgets::name_rect("waveform.ruler", ruler.min, ruler.max);

    // The height left below the ruler, less the strip's 26 points; ImGui's strip row with its
    // spacing can be a little taller, and the lanes give way so that it stays whole.
    const float strip_excess = std::max(0.0f, ImGui::GetFrameHeightWithSpacing() - 26.0f);
    // A strip row of 30 points gives an excess of 4, so 400 points left are passed on as 396; a
    // row of 24 gives 0, not -2.
    const float lane_height = wf::lane_area_max_height(ImGui::GetContentRegionAvail().y - strip_excess);
    PanelRequest request;
    request.pin_rows = pin_rows;
    request.bus_rows = bus_rows;
    request.row_height = capture::row_height_points(view.row_height);
    request.min_height = lane_height;
    request.value_column_width = wf::value_column_width(!bus_rows.empty());
    request.named = named;
    const LaneArea lanes = lane_area(record, request, lane_height, fonts);

    // Cleared only after the panel has run, so a highlight set before this call lasts one pass and
    // must be set again for the next frame.
    view.highlighted_row.reset();

    const capture::LayoutSnapshot snapshot{{lanes.min.x, lanes.min.y, lanes.max.x, lanes.max.y},
                                      lanes.scroll,
                                      lanes.content_height,
                                      {ruler.min.x, ruler.min.y, ruler.max.x, ruler.max.y},
                                      request.row_height};
    const bool layout_changed = !view.layout_snapshot || *view.layout_snapshot != snapshot;
    view.layout_snapshot = snapshot;
    view.layout_snapshot_frame = static_cast<std::uint64_t>(ImGui::GetFrameCount());
    // A zero delay asks for another frame at once, while a frame with the same layout and hover
    // row asks for none, so the repainting settles.
    if (layout_changed || previous_hover_row != view.hover_row) ctx.request_repaint_after(std::chrono::milliseconds(0));

    // Cursors are moved before painting, so the ruler shows a drag in the same frame. Without a
    // plot the ruler is not painted at all.
    if (lanes.plot) {
        ruler_interaction(f, ruler, *lanes.plot);
        paint_ruler(record, ruler, *lanes.plot, fonts);
    }

    const ImGuiIO& io = ImGui::GetIO();
    // A held item, such as the ruler during a drag, blocks the keys as well.
    if (pointer_inside && !io.WantTextInput && !ImGui::IsAnyItemActive()) {
        wf::apply_view_keys(f, record.history.change_lists(), frame_view_keys());
    }

    // Read after the keys have acted, so follow_after_strip compares only with what the strip
    // itself changed.
    const double start_before = f.view.view_start_us;
    const ImVec2 nav_min = ImGui::GetCursorScreenPos();
    time_navigation_strip(record, fonts);
    if (named) widgets::name_rect("waveform.nav", nav_min, ImVec2(nav_min.x + available.x, nav_min.y + ImGui::GetFrameHeight()));
    wf::follow_after_strip(f, start_before);
}

void scroll_area_with_id(wf::WaveformRecord record, std::span<const model::Pin> pins, std::string_view id,
                         app::FrameContext& ctx, const shell::UiFonts& fonts) {
    // The layout uses fixed ids such as ##waveform-ruler, so each area needs its own id scope for
    // several to share a window.
    ImGui::PushID(id.data(), id.data() + id.size());
    wf::count_render_frame(record.view, std::chrono::steady_clock::now());
    const wf::WaveformRows rows = wf::build_waveform_rows(pins, {});
    const std::vector<wf::WaveformPinRow> pin_rows = wf::pin_row_records(rows, pins);
    const ImVec2 toolbar_min = ImGui::GetCursorScreenPos();
    compact_waveform_toolbar(record, fonts, id);
    // Must come before the separator, which would replace the toolbar's last item as the source of
    // the bottom edge.
    widgets::name_rect(std::string(id) + ".toolbar", toolbar_min,
                       ImVec2(toolbar_min.x + ImGui::GetContentRegionAvail().x, ImGui::GetItemRectMax().y));
    ImGui::Separator();
    waveform_vertical_layout(record, pin_rows, {}, ctx, fonts, false);
    ImGui::PopID();
}

}  // namespace qv::ui::pages::waveform_view
