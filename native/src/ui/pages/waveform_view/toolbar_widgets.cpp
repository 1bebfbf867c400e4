/*
 * Supplies the hand-placed text, buttons, separators and popups of a toolbar row. Width functions
 * and drawing functions share the same text measurement, so a row measured beforehand takes the
 * same space when drawn. Hand-drawn pieces first reserve their rectangle as an ImGui item and then
 * paint over it through the draw list, which leaves that item the last one. ToolbarRow,
 * item_tooltip and begin_button_menu work on ImGui's last item, so they must be called directly
 * next to the item they concern.
 */
#include "ui/pages/waveform_view/toolbar_widgets.h"

#include "ui/widgets/button_width.h"

#include "app/view/icon_text.h"

#include <algorithm>
#include <cfloat>

namespace qv::ui::pages::waveform_view {
namespace {

// A text item drawn by hand so that it sits centred on the row's frame height at any size.
void centred_text(ImFont* font, float size, std::string_view text, ImU32 colour, float width) {
    // Read before Dummy, which moves the cursor on. With a frame height of 22 and a size of 12 the
    // text starts 5 points below the row's top.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    ImGui::Dummy(ImVec2(width, height));
    ImGui::GetWindowDrawList()->AddText(font, size, ImVec2(at.x, at.y + (height - size) * 0.5f), colour, text.data(),
                                        text.data() + text.size());
}

}  // namespace

void ToolbarRow::next() {
    if (!first_) ImGui::SameLine(0.0f, gap_);
    first_ = false;
}

// Compares in screen coordinates with the right edge of the previous item, so nothing may be drawn
// between this check and the item it is for. After an item ending at 300, a gap of 6 leaves room
// for 90 when the right edge is 396. The first item counts as fitting at any width.
bool ToolbarRow::fits(float width) const {
    const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
    return first_ || ImGui::GetItemRectMax().x + gap_ + width <= right;
}

void ToolbarRow::next_or_wrap(float width) {
    if (fits(width)) next();  // else ImGui starts the item on the next line
    first_ = false;
}

float text_width(ImFont* font, float size, std::string_view text) {
    return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size()).x;
}

float caption_width(const shell::UiFonts& fonts, std::string_view text) { return text_width(fonts.body, kCaptionSize, text); }

void caption(const shell::UiFonts& fonts, std::string_view text) {
    centred_text(fonts.body, kCaptionSize, text, im_colour(qv::waveform::kGreyText), caption_width(fonts, text));
}

float label_width(ImFont* font, float size, std::string_view text) { return text_width(font, size, text); }

void label(ImFont* font, float size, std::string_view text, ImU32 colour) {
    centred_text(font, size, text, colour, label_width(font, size, text));
}

bool text_button(std::string_view text, std::string_view id) {
    // ImGui hides the ## suffix but hashes the whole string, so a changed text also changes the
    // button's id.
    const std::string full = std::string(text) + "##" + std::string(id);
    return ImGui::Button(full.c_str(), ImVec2(widgets::button_width(text), 0.0f));
}

bool toggle_button(std::string_view text, std::string_view id, bool on) {
    if (on) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetColorU32(ImGuiCol_ButtonActive));
    const bool clicked = text_button(text, id);
    if (on) ImGui::PopStyleColor();
    return clicked;
}

float icon_button_width(const shell::UiFonts& fonts, char32_t glyph, float size) {
    return icon_label_width(fonts, glyph, size) + 2.0f * ImGui::GetStyle().FramePadding.x;
}

bool icon_button(const shell::UiFonts& fonts, char32_t glyph, float size, std::string_view id) {
    const auto icon = app::view::icon_text(glyph, size);
    const float width = icon_button_width(fonts, glyph, size);
    const float height = ImGui::GetFrameHeight();
    const std::string full = "##" + std::string(id);
    const bool clicked = ImGui::Button(full.c_str(), ImVec2(width, height));
    const ImVec2 min = ImGui::GetItemRectMin();
    const float glyph_width = icon_label_width(fonts, glyph, size);
    ImGui::GetWindowDrawList()->AddText(fonts.icon_font(size), size,
                                        ImVec2(min.x + (width - glyph_width) * 0.5f, min.y + (height - size) * 0.5f),
                                        ImGui::GetColorU32(ImGuiCol_Text), icon.glyph.c_str());
    return clicked;
}

float icon_label_width(const shell::UiFonts& fonts, char32_t glyph, float size) {
    return text_width(fonts.icon_font(size), size, app::view::icon_text(glyph, size).glyph);
}

void icon_label(const shell::UiFonts& fonts, char32_t glyph, float size, ImU32 colour) {
    centred_text(fonts.icon_font(size), size, app::view::icon_text(glyph, size).glyph, colour, icon_label_width(fonts, glyph, size));
}

bool text_selectable(std::string_view id, std::string_view text, bool selected) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const std::string full = "##" + std::string(id);
    // At least 1, because Selectable reads a width of 0, as an empty text would give, as the whole
    // remaining width.
    const float width = std::max(1.0f, text_width(ImGui::GetFont(), ImGui::GetFontSize(), text));
    const bool clicked = ImGui::Selectable(full.c_str(), selected, 0, ImVec2(width, 0.0f));
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), text.data(), text.data() + text.size());
    return clicked;
}

// The caller must call EndPopup when this returns true, and only then.
bool begin_button_menu(const char* popup_id, bool clicked, float min_width) {
    if (clicked) ImGui::OpenPopup(popup_id);
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y), ImGuiCond_Appearing);
    if (min_width > 0.0f) ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, 0.0f), ImVec2(FLT_MAX, FLT_MAX));
    return ImGui::BeginPopup(popup_id);
}

void vertical_separator() {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float height = ImGui::GetFrameHeight();
    ImGui::Dummy(ImVec2(kSeparatorWidth, height));
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x + 0.5f, at.y), ImVec2(at.x + 0.5f, at.y + height),
                                        ImGui::GetColorU32(ImGuiCol_Separator));
}

void item_tooltip(std::string_view text) {
    if (!ImGui::IsItemHovered()) return;
    ImGui::BeginTooltip();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::EndTooltip();
}

// Scales the current window's font from its baked size: 11 points from a font baked at 22 gives
// 0.5. The scale belongs to the window and the destructor sets it back to 1, so a scope must end
// in the window it began in and must not enclose another.
ScopedFontSize::ScopedFontSize(ImFont* font, float size) {
    ImGui::PushFont(font);
    ImGui::SetWindowFontScale(size / font->FontSize);
}

ScopedFontSize::~ScopedFontSize() {
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
}

}  // namespace qv::ui::pages::waveform_view
