/*
 * Runs one frame of the waveform panel: it measures the panel, submits the splitter and then the
 * panel's button, feeds hover, press and wheel input into the record's fields, and paints last, so
 * input shows in the frame that received it. The pointer arithmetic and the tooltip share one row
 * numbering, with Bus rows first and pin rows after them. The returned span gives the caller the
 * plot's horizontal limits.
 */
#include "ui/pages/waveform_view/waveform_panel.h"

#include "ui/pages/waveform_view/plot_draw.h"
#include "ui/pages/waveform_view/plot_painter.h"
#include "ui/pages/waveform_view/press_gesture.h"
#include "ui/shell/scroll_events.h"
#include "waveform/palette.h"
#include "waveform/panel_pointer.h"
#include "waveform/row_tooltip.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace qv::ui::pages::waveform_view {
namespace {

namespace wf = qv::waveform;

constexpr float kTooltipWidthFonts = 35.0f;  // ImGui's usual tooltip width, in font sizes

// The rows as numbers: the pointer arithmetic needs only the pin indices.
wf::WaveformRows row_numbers(const PanelRequest& request) {
    // Two Bus rows over pins 5 and 9 give bus_rows {0, 1} and pin_rows {5, 9}: a Bus is known by
    // its position in the request, a pin by its own index.
    wf::WaveformRows rows;
    rows.bus_rows.resize(request.bus_rows.size());
    for (std::size_t i = 0; i < rows.bus_rows.size(); ++i) rows.bus_rows[i] = i;
    rows.pin_rows.reserve(request.pin_rows.size());
    for (const auto& row : request.pin_rows) rows.pin_rows.push_back(row.pin_index);
    return rows;
}

std::vector<wf::WheelEvent> wheel_events() {
    std::vector<wf::WheelEvent> events;
    // The events stay separate because each carries its own Ctrl state, which ImGui's summed wheel
    // value cannot tell.
    for (const auto& e : shell::frame_scroll_events()) events.push_back({e.dy, wf::WheelUnit::Line, e.ctrl});
    return events;
}

// In the monospace family, so that the padded labels line up their values.
void row_tooltip(const PanelRequest& request, std::size_t row, const shell::UiFonts& fonts) {
    std::string text;
    // With two Bus rows, row 1 is the second Bus and row 4 is pin_rows[2]. The row must lie below
    // the two sizes added together. A null bus or pin leaves the text empty, and no tooltip opens.
    if (row < request.bus_rows.size()) {
        if (request.bus_rows[row].bus) text = wf::bus_row_tooltip(*request.bus_rows[row].bus);
    } else if (const auto& pin_row = request.pin_rows[row - request.bus_rows.size()]; pin_row.pin) {
        text = wf::pin_row_tooltip(*pin_row.pin);
    }
    if (text.empty()) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * kTooltipWidthFonts);
    if (fonts.monospace) ImGui::PushFont(fonts.monospace);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    if (fonts.monospace) ImGui::PopFont();
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

}  // namespace

std::optional<wf::PlotSpan> waveform_panel(wf::WaveformRecord record, const PanelRequest& request,
                                           const shell::UiFonts& fonts) {
    auto& view = record.view;
    const auto fields = record.fields();
    const wf::WaveformRows rows = row_numbers(request);
    const ImGuiIO& io = ImGui::GetIO();

    // 1. The panel W and its columns.
    const ImVec2 w_min = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // ImGui refuses an empty item, whatever the offered height.
    const float height = std::max(wf::panel_height(rows.total(), request.row_height, request.min_height), 1.0f);
    const ImVec2 w_max(w_min.x + width, w_min.y + height);
    const wf::PanelLayout layout =
        wf::panel_layout(w_min.x, width, request.value_column_width, view.label_width, view.labels_in_drawer);

    ImGui::PushID("waveform-panel");
    // Taken in the same ID scope and from the same label as the panel's InvisibleButton below, so
    // it equals that item's ID. Changing one label alone would hand press_gesture an ID that no
    // item has.
    const ImGuiID panel_id = ImGui::GetID("panel");
    // The panel can be taller than the area that scrolls it, so the splitter strip and the hover
    // test are held to the part on screen.
    const ImVec2 visible_min = ImGui::GetCurrentWindow()->InnerClipRect.Min;
    const ImVec2 visible_max = ImGui::GetCurrentWindow()->InnerClipRect.Max;

    // The splitter is submitted first so that it, not the panel, takes presses on the strip.
    bool splitter_active = false;
    std::optional<ImVec4> splitter_line;  // x, top, unused, bottom; drawn over the plot
    if (!view.labels_in_drawer) {
        const auto strip = wf::splitter_strip(layout, w_min.y, w_max.y, visible_min.y, visible_max.y);
        // ImGui refuses an item of zero height, so an empty strip submits no button and the
        // splitter stays inactive for this frame.
        if (strip.bottom > strip.top) {
            ImGui::SetCursorScreenPos(ImVec2(strip.left, strip.top));
            const bool clicked = ImGui::InvisibleButton("label-splitter", ImVec2(wf::kSplitterWidth, strip.bottom - strip.top));
            const bool hovered = ImGui::IsItemHovered(), held = ImGui::IsItemActive();
            splitter_active = hovered || held;
            if (splitter_active) {
                ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
                splitter_line = ImVec4(layout.left + layout.label_column, strip.top, 0.0f, strip.bottom);
            }
            // MouseDelta is one frame's movement, so the width builds up over the drag. The layout
            // above is already computed; the columns move in the next frame.
            if (held && io.MouseDelta.x != 0.0f) view.label_width = wf::dragged_label_width(view.label_width, io.MouseDelta.x);
            // The button reports its click on release, when MouseClickedCount is back at 0.
            // MouseClickedLastCount still holds the count of the press, so a double click reads as
            // 2 here.
            if (clicked && io.MouseClickedLastCount[ImGuiMouseButton_Left] == 2) view.label_width = wf::reset_label_width();
        }
    }
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    // The splitter's button moved the cursor; without this the panel would not start at its own
    // corner.
    ImGui::SetCursorScreenPos(w_min);
    const bool released_on_panel = ImGui::InvisibleButton("panel", ImVec2(width, height));
    // The flag keeps the panel hovered even while another item, such as the splitter, is held.
    const bool panel_hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
    const PressGesture gesture = press_gesture(panel_id, released_on_panel);

    const bool pointer_known = ImGui::IsMousePosValid();
    const ImVec2 mouse = io.MousePos;
    // Without a valid mouse position ImGui reports a huge negative one, so the plot's middle
    // stands in for it.
    const double x = pointer_known ? static_cast<double>(mouse.x) : layout.plot_middle();

    // 3. Hover.
    std::optional<wf::PointerPosition> pointer_over;
    if (panel_hovered && pointer_known && mouse.x >= visible_min.x && mouse.x <= visible_max.x &&
        mouse.y >= visible_min.y && mouse.y <= visible_max.y)
        pointer_over = wf::PointerPosition{mouse.x, mouse.y};
    // Also called with no pointer: skipping the call would leave the view untold that the pointer
    // has gone.
    wf::apply_panel_hover(fields, layout, w_min.y, request.row_height, rows, pointer_over);

    // 4. and 5. The armed cursor, else the range zoom.
    if (view.armed_cursor) {
        // An armed cursor follows a drag as well as a click, and the range zoom steps are skipped
        // meanwhile.
        if (gesture.clicked || gesture.dragging) wf::place_armed_cursor(fields, layout, x);
    } else {
        // A zoom starts only from a drag that begins on the plot, and that first frame does not
        // also extend it. The two calls below run even for a drag begun over the labels, so they
        // have to cope with no zoom started.
        if (gesture.drag_started && layout.on_plot(x)) wf::start_range_zoom(fields, layout, x);
        if (gesture.dragging && !gesture.drag_started) wf::drag_range_zoom(fields, layout, x);
        if (gesture.drag_stopped) wf::finish_range_zoom(fields);
    }

    // 6. The wheel.
    if (panel_hovered) {
        const auto events = wheel_events();
        // A plain wheel is left to the lane area, which scrolls the rows by hand.
        wf::apply_panel_wheel(fields, events, io.MouseWheel, io.KeyShift, wf::plot_fraction(layout, x));
    }

    // 8. Painting.
    PlotFrame frame{w_min, w_max, layout.plot_left, layout.plot_right, request.row_height, request.named};
    // The last argument intersects with the current clip, keeping the painting inside both the
    // panel and the scrolling area.
    draw.PushClipRect(w_min, w_max, true);
    paint_waveform_plot(record, draw, frame, request.pin_rows, request.bus_rows, fonts);
    if (splitter_line)
        draw.AddLine(ImVec2(splitter_line->x, splitter_line->y), ImVec2(splitter_line->x, splitter_line->w),
                     im_colour(wf::kLightText), 2.0f);
    draw.PopClipRect();

    // 9. The row details over the label column.
    wf::TooltipConditions tooltip;
    tooltip.splitter_active = splitter_active;
    tooltip.panel_dragged = gesture.dragging;
    tooltip.panel_hovered = panel_hovered;
    tooltip.labels_in_drawer = view.labels_in_drawer;
    tooltip.hover_row = view.hover_row;
    if (pointer_known) tooltip.pointer_x = mouse.x;
    // The dereference relies on shows_row_tooltip refusing an empty hover_row.
    if (wf::shows_row_tooltip(tooltip, w_min.x, view.label_width)) row_tooltip(request, *view.hover_row, fonts);

    ImGui::PopID();
    return wf::PlotSpan{layout.plot_left, layout.plot_right};
}

}  // namespace qv::ui::pages::waveform_view
