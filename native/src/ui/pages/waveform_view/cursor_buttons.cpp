/*
 * Draws the cursor buttons of the waveform toolbar and the Clear button, and gives their widths
 * beforehand so that a caller can lay out the row. Each width function uses the same measure or
 * condition as its drawing function, so the two must be changed together. Clicks go to the
 * record's view, which holds the armed cursor and the cursor times.
 */
#include "ui/pages/waveform_view/cursor_buttons.h"

#include "i18n/ui_language.h"
#include "ui/pages/waveform_view/toolbar_widgets.h"
#include "ui/widgets/button_width.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/palette.h"
#include "waveform/toolbar_model.h"

#include <algorithm>
#include <array>

namespace qv::ui::pages::waveform_view {
namespace wf = qv::waveform;

namespace {

// Indexed by the cursor number, like the labels and colours, so the order must match theirs.
constexpr std::array<std::string_view, wf::kCursorCount> kCursorNames = {
    "waveform.toolbar.cursor.a", "waveform.toolbar.cursor.b", "waveform.toolbar.cursor.c"};

// The labels are in the semibold face at the body size.
constexpr float kCursorLabelSize = 13.0f;

}  // namespace

// Measured in the face and size that cursor_button draws with. A label 9 wide with a padding of 4
// needs 17 and is raised to the minimum of 22.
float cursor_button_width(const shell::UiFonts& fonts, std::size_t cursor) {
    return std::max(kCursorButtonMinWidth, text_width(fonts.heading, kCursorLabelSize, wf::kCursorLabels[cursor]) +
                                               2.0f * ImGui::GetStyle().FramePadding.x);
}

void cursor_button(wf::WaveformRecord record, std::span<const model::CaptureSegment> segments, const shell::UiFonts& fonts,
                   std::size_t cursor) {
    const bool armed = record.view.armed_cursor == cursor;
    const ImU32 colour = im_colour(wf::kCursorColours[cursor]);
    const float width = cursor_button_width(fonts, cursor);
    const float height = std::max(kCursorButtonMinHeight, ImGui::GetFrameHeight());
    // An armed cursor has black text on its own colour; otherwise the colour is in the text and
    // the fill is the theme's.
    ImGui::PushStyleColor(ImGuiCol_Text, armed ? IM_COL32(0, 0, 0, 255) : colour);
    if (armed) {
        // All three states get the same fill, so an armed button keeps its colour under the mouse.
        ImGui::PushStyleColor(ImGuiCol_Button, colour);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, colour);
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, colour);
    }
    bool clicked = false;
    {
        // The block ends the larger scope of this font before the tooltip is drawn.
        ScopedFontSize font(fonts.heading, kCursorLabelSize);
        const std::string text = std::string(wf::kCursorLabels[cursor]) + "##cursor";
        ImGui::PushID(static_cast<int>(cursor));
        clicked = ImGui::Button(text.c_str(), ImVec2(width, height));
        ImGui::PopID();
    }
    // One text colour, plus the three fills if armed. The flag was read once at the top, so the
    // count matches the pushes.
    ImGui::PopStyleColor(armed ? 4 : 1);
    widgets::name_last_item(kCursorNames[cursor]);
    if (ImGui::IsItemHovered())
        item_tooltip(wf::cursor_tooltip(i18n::chinese_selected(), cursor, record.view.time_slots[capture::kMarkerA + cursor],
                                        segments));
    // Last, so the button is drawn in one state throughout the frame.
    if (clicked) wf::click_cursor_button(record.view, cursor);
}

float clear_cursors_button_width(wf::WaveformRecord record) {
    return wf::any_cursor_set(record.view) ? widgets::button_width(widgets::tr(wf::kClearCursorsLabel)) : 0.0f;
}

void clear_cursors_button(wf::WaveformRecord record) {
    // The same test as in the width function, so no room is kept for a button that is not drawn.
    if (!wf::any_cursor_set(record.view)) return;
    if (text_button(widgets::tr(wf::kClearCursorsLabel), "clear-cursors")) wf::clear_cursors(record.view);
    widgets::name_last_item("waveform.toolbar.clear");
    item_tooltip(widgets::tr(wf::kClearCursorsTooltip));
}

}  // namespace qv::ui::pages::waveform_view
