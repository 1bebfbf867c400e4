/*
 * Fills the View menu: row height choices, trace switches and a colour legend, with an optional
 * block supplied by the page. The controls write straight into the view state they are given, so a
 * change needs no further step to apply it. The caller opens and closes the menu around these
 * calls.
 */
#include "ui/pages/waveform_view/legend_menu.h"

#include "ui/pages/waveform_view/toolbar_widgets.h"
#include "ui/widgets/ui_text.h"
#include "waveform/view_menu.h"

namespace qv::ui::pages::waveform_view {
namespace wf = qv::waveform;

namespace {

// Takes the untranslated text and translates it here, so callers must not pass a translated one.
void small_grey(const shell::UiFonts& fonts, std::string_view text) {
    ImGui::PushFont(fonts.small);
    widgets::coloured_text(im_colour(wf::kGreyText), widgets::tr(text));
    ImGui::PopFont();
}

// A short bar of the colour in an 18 × 12 cell, then the text.
void legend_row(wf::Rgba colour, std::string_view text) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float line = ImGui::GetTextLineHeight();
    ImGui::Dummy(ImVec2(18.0f, line));
    const float cy = at.y + line * 0.5f;
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(at.x + 1.0f, cy - 1.5f), ImVec2(at.x + 17.0f, cy + 1.5f), im_colour(colour), 1.0f);
    ImGui::SameLine();
    widgets::text_view(widgets::tr(text));
}

}  // namespace

void waveform_legend_menu(capture::WaveformViewState& view, const shell::UiFonts& fonts) {
    small_grey(fonts, wf::kRowHeightCaption);
    for (const wf::RowHeightChoice& choice : wf::kRowHeightChoices) {
        const std::string text = widgets::tr(choice.label) + "##row-height";
        // The height is part of the id, so two choices stay apart even if their translated labels
        // are the same.
        ImGui::PushID(static_cast<int>(choice.height));
        if (ImGui::RadioButton(text.c_str(), view.row_height == choice.height)) wf::choose_row_height(view, choice.height);
        ImGui::PopID();
    }
    ImGui::Separator();
    // The checkbox flips the view's own flag through the pointer.
    ImGui::Checkbox((widgets::tr(wf::kInputTracesLabel) + "##input-traces").c_str(), &view.show_input_trace);
    ImGui::Checkbox((widgets::tr(wf::kOutputTracesLabel) + "##output-traces").c_str(), &view.show_output_trace);
    ImGui::Separator();
    small_grey(fonts, wf::kLegendCaption);
    for (const wf::LegendLine& line : wf::kLegendLines) legend_row(line.colour, line.label);
    small_grey(fonts, wf::kLegendNote);
}

void view_menu_extra(const wf::ToolbarContext& context) {
    // An empty callback may not be called, and without entries there is no separator either.
    if (!context.view_menu_extra) return;
    ImGui::Separator();
    context.view_menu_extra();
}

}  // namespace qv::ui::pages::waveform_view
