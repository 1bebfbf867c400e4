/*
 * Shows the current pin as a wrapping row of short items with a sentence below, or a prompt when
 * the view function returns nothing to inspect. The texts and their colours are decided by that
 * function; this code picks fonts and gives the row each item's width just before drawing it.
 */
#include "ui/pages/pins/ball_inspector_view.h"

#include "app/view/ball_inspector.h"
#include "ui/pages/waveform_view/im_colour.h"
#include "ui/widgets/semibold_label.h"
#include "ui/widgets/ui_text.h"
#include "ui/widgets/wrap_row.h"

#include <imgui.h>

namespace qv::ui::pages::pins {
namespace {

using waveform_view::im_colour;

// The font is pushed before measuring because CalcTextSize uses the current font; a width taken in
// another font would not match the text that is drawn.
void monospace_item(widgets::WrapRow& row, const std::string& text, const shell::UiFonts& fonts) {
    ImGui::PushFont(fonts.monospace);
    row.next(ImGui::CalcTextSize(text.c_str()).x);
    ImGui::AlignTextToFramePadding();
    widgets::text_view(text);
    ImGui::PopFont();
}

}  // namespace

void ball_inspector_panel(std::span<const model::Pin> pins, std::optional<std::size_t> current_pin, bool sampled,
                          bool chinese, const shell::UiFonts& fonts) {
    const auto inspected = app::view::ball_inspector(pins, current_pin, sampled, chinese);
    if (!inspected) {
        ImGui::PushFont(fonts.small);
        widgets::wrapped_coloured_text(im_colour(app::view::kInspectorPromptColour), widgets::tr(app::view::kInspectorPrompt));
        ImGui::PopFont();
        ImGui::Separator();
        return;
    }
    widgets::WrapRow row(12);
    row.next(widgets::semibold_width(fonts, 13, inspected->name));
    widgets::semibold_label(fonts, 13, inspected->name);
    monospace_item(row, inspected->ball, fonts);
    row.next(ImGui::CalcTextSize(inspected->role_word.c_str()).x);
    ImGui::AlignTextToFramePadding();
    widgets::coloured_text(im_colour(inspected->role_colour), inspected->role_word);
    monospace_item(row, inspected->port, fonts);
    monospace_item(row, inspected->state, fonts);
    monospace_item(row, inspected->bsr, fonts);

    const auto& sentence = inspected->sentence;
    ImGui::PushFont(fonts.small);
    widgets::wrapped_coloured_text(im_colour(sentence.colour),
                                   sentence.translated ? widgets::tr(sentence.english) : std::string(sentence.english));
    ImGui::PopFont();
    ImGui::Separator();
}

}  // namespace qv::ui::pages::pins
