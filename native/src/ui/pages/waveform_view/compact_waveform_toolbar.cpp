// The compact toolbar of the compare panes and the CPU package waveform: time scale, the two
// trace switches, the markers with their times and a mouse hint, in one row that a narrow pane
// breaks before the marker times or the hint.
#include "ui/pages/waveform_view/waveform_toolbar.h"

#include "i18n/ui_language.h"
#include "ui/pages/waveform_view/time_scale_controls.h"
#include "ui/pages/waveform_view/toolbar_widgets.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/widget_names.h"
#include "waveform/text_format.h"
#include "waveform/toolbar_level.h"
#include "waveform/toolbar_model.h"

namespace qv::ui::pages::waveform_view {
namespace wf = qv::waveform;

namespace {

constexpr ImU32 kHintColour = IM_COL32(145, 145, 145, 255);

void semibold_caption(const shell::UiFonts& fonts, std::string_view text) {
    label(fonts.heading, fonts.body->FontSize, text, ImGui::GetColorU32(ImGuiCol_Text));
}

void marker_button(wf::WaveformRecord record, std::size_t marker) {
    const std::string id = "marker-" + std::to_string(marker);
    const bool armed = record.view.armed_cursor == marker;
    // A plain selectable: no fill until armed.
    if (!armed) ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    if (toggle_button(wf::kCursorLabels[marker], id, armed)) wf::click_cursor_button(record.view, marker);
    if (!armed) ImGui::PopStyleColor();
    item_tooltip(wf::marker_tooltip(i18n::chinese_selected(), marker));
}

}  // namespace

void compact_waveform_toolbar(wf::WaveformRecord record, const shell::UiFonts& fonts, std::string_view widget_prefix) {
    ToolbarRow row(wf::kToolbarGap);
    row.next(); semibold_caption(fonts, widgets::tr(wf::kTimeDivCaption));
    row.next(); zoom_out_button(record, fonts, true);
    row.next();
    label(ImGui::GetFont(), ImGui::GetFontSize(), wf::format_toolbar_time(record.view.micros_per_div),
          ImGui::GetColorU32(ImGuiCol_Text));
    row.next(); zoom_in_button(record, fonts, true);
    row.next(); fit_button(record, true);
    row.next(); vertical_separator();
    row.next(); ImGui::Checkbox((widgets::tr(wf::kInputLabel) + "##compact-input").c_str(), &record.view.show_input_trace);
    row.next(); ImGui::Checkbox((widgets::tr(wf::kOutputLabel) + "##compact-output").c_str(), &record.view.show_output_trace);
    row.next(); vertical_separator();
    row.next(); semibold_caption(fonts, widgets::tr(wf::kMarkersCaption));
    for (std::size_t k = 0; k < wf::kCursorCount; ++k) {
        row.next();
        marker_button(record, k);
    }
    row.next();
    if (text_button(widgets::tr(wf::kClearCursorsLabel), "compact-clear")) wf::clear_cursors(record.view);
    // In a narrow pane the marker times and the hint go on to a second line, not past its edge.
    for (std::size_t k = 0; k < wf::kCursorCount; ++k) {
        const auto& time = record.view.time_slots[capture::kMarkerA + k];
        if (!time) continue;
        const std::string text = wf::marker_time_text(k, *time);
        row.next_or_wrap(label_width(ImGui::GetFont(), ImGui::GetFontSize(), text));
        label(ImGui::GetFont(), ImGui::GetFontSize(), text, im_colour(wf::kCursorColours[k]));
    }
    const std::string hint = widgets::tr(wf::kCompactHint);
    const float hint_width = label_width(ImGui::GetFont(), ImGui::GetFontSize(), hint);
    if (row.fits(kSeparatorWidth + wf::kToolbarGap + hint_width)) {
        row.next();
        vertical_separator();
    }
    row.next_or_wrap(hint_width);
    label(ImGui::GetFont(), ImGui::GetFontSize(), hint, kHintColour);
    widgets::name_last_item(std::string(widget_prefix) + ".toolbar.hint");
}

}  // namespace qv::ui::pages::waveform_view
