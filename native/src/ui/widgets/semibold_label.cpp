/*
 * Measures and draws text in the heading font at a caller-chosen size, bypassing ImGui's current
 * font. semibold_label is semibold_in_box with a box exactly as wide as the text. fonts.heading
 * must be loaded, as it is dereferenced unchecked.
 */
#include "ui/widgets/semibold_label.h"

namespace qv::ui::widgets {
namespace {

// The huge maximum width and the wrap width of 0 keep the text on one line unless it contains line
// breaks.
ImVec2 measure(const shell::UiFonts& fonts, float size, std::string_view text) {
    return fonts.heading->CalcTextSizeA(size, 1e9f, 0, text.data(), text.data() + text.size());
}

}  // namespace

float semibold_width(const shell::UiFonts& fonts, float size, std::string_view text) {
    return measure(fonts, size, text).x;
}

void semibold_in_box(const shell::UiFonts& fonts, float size, std::string_view text, ImVec2 box) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(box);
    const ImVec2 text_size = measure(fonts, size, text);
    // Half the spare room goes on each side: a text 60 wide in a box of 100 starts 20 in. Text
    // larger than the box overhangs both sides equally.
    ImGui::GetWindowDrawList()->AddText(fonts.heading, size,
                                        ImVec2(at.x + (box.x - text_size.x) * 0.5f, at.y + (box.y - text_size.y) * 0.5f),
                                        ImGui::GetColorU32(ImGuiCol_Text), text.data(), text.data() + text.size());
}

void semibold_label(const shell::UiFonts& fonts, float size, std::string_view text) {
    semibold_in_box(fonts, size, text, ImVec2(measure(fonts, size, text).x, ImGui::GetFrameHeight()));
}

}  // namespace qv::ui::widgets
