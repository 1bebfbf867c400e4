/*
 * Draws terminal buttons by hand and binds ImGui text fields to std::string. A button is one
 * invisible item sized by the same width function that callers can use for layout, with frame,
 * glyph and label painted over its rectangle afterwards. The single-line field and the multi-line
 * editor share one callback, which reaches the caller's string through a small state struct living
 * on the stack for the duration of the ImGui call. Hover text refers to whichever item was drawn
 * last, so it has to be requested before another item follows.
 */
#include "ui/pages/terminal/terminal_widgets.h"

#include "app/view/icon_text.h"
#include "ui/widgets/widget_names.h"

#include <algorithm>
#include <string>

namespace qv::ui::pages::terminal {
namespace {

constexpr float kPadX = 8.0f;
constexpr float kGap = 5.0f;

// Measures at the size the glyph is later painted with; the huge width limit and zero wrap width
// keep it on one line.
ImVec2 glyph_size_of(const shell::UiFonts& fonts, const app::view::IconText& icon) {
    ImFont* font = fonts.icon_font(icon.size);
    return font->CalcTextSizeA(icon.size, 1e9f, 0, icon.glyph.c_str());
}

}  // namespace

// Takes 0xRRGGBB and returns an opaque colour: 0x34D399 gives red 52, green 211, blue 153. Bits
// above the lowest 24 are ignored.
ImU32 hex_colour(unsigned rgb) { return IM_COL32((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255); }

// The gap is counted only with a label. A glyph 14 wide gives 16 + 14 = 30 alone, and 30 + 5 + 40
// = 75 with a label 40 wide.
float icon_button_width(const shell::UiFonts& fonts, char32_t glyph, float glyph_size, std::string_view label) {
    const auto icon = app::view::icon_text(glyph, glyph_size);
    float width = kPadX * 2 + glyph_size_of(fonts, icon).x;
    if (!label.empty()) width += kGap + ImGui::CalcTextSize(label.data(), label.data() + label.size()).x;
    return width;
}

bool icon_button(const char* id, std::string_view name, const shell::UiFonts& fonts, char32_t glyph, float glyph_size,
                 std::string_view label, const IconButtonLook& look) {
    const auto icon = app::view::icon_text(glyph, glyph_size);
    const ImVec2 glyph_extent = glyph_size_of(fonts, icon);
    const ImVec2 size(std::max(icon_button_width(fonts, glyph, glyph_size, label), look.min_size.x),
                      std::max(ImGui::GetFrameHeight(), look.min_size.y));
    if (!look.enabled) ImGui::BeginDisabled();
    const bool clicked = ImGui::InvisibleButton(id, size);
    if (!look.enabled) ImGui::EndDisabled();
    widgets::name_last_item(name);
    const bool hovered = look.enabled && ImGui::IsItemHovered();
    const bool active = look.enabled && ImGui::IsItemActive();
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    auto* draw = ImGui::GetWindowDrawList();
    if (look.frame_always || hovered || active || look.selected) {
        // Later assignments win: hover beats selected, which beats look.fill. A button held down
        // with the pointer dragged off it is still framed, in its resting or selected colour.
        ImU32 fill = look.fill != 0 ? look.fill : ImGui::GetColorU32(ImGuiCol_Button);
        if (look.selected) fill = ImGui::GetColorU32(ImGuiCol_ButtonActive);
        if (hovered) fill = ImGui::GetColorU32(ImGuiCol_ButtonHovered);
        draw->AddRectFilled(a, b, fill, 4);
        if (look.border != 0) draw->AddRect(a, b, look.border, 4, 0, 1.0f);
    }
    const ImU32 text_colour = ImGui::GetColorU32(look.enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled);
    const ImU32 glyph_colour = look.glyph_colour != 0 && look.enabled ? look.glyph_colour : text_colour;
    // Centres the content when min_size stretches the button. The measured width already contains
    // both paddings, so one is added back: 100 wide with a natural 60 starts at 20 + 8 = 28.
    float x = a.x + std::max(kPadX, (size.x - icon_button_width(fonts, glyph, glyph_size, label)) * 0.5f + kPadX);
    draw->AddText(fonts.icon_font(icon.size), icon.size, ImVec2(x, (a.y + b.y - glyph_extent.y) * 0.5f), glyph_colour, icon.glyph.c_str());
    if (!label.empty()) {
        x += glyph_extent.x + kGap;
        const float text_h = ImGui::GetTextLineHeight();
        draw->AddText(ImVec2(x, (a.y + b.y - text_h) * 0.5f), text_colour, label.data(), label.data() + label.size());
    }
    return clicked && look.enabled;
}

void item_hover_text(std::string_view text) {
    if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
        // A string_view need not end in a null character, which "%s" requires, hence the copy.
        const std::string owned(text);
        ImGui::SetTooltip("%s", owned.c_str());
    }
}

}  // namespace qv::ui::pages::terminal

namespace qv::ui::pages::terminal {
namespace {

// Both pointers are borrowed for a single ImGui call. A null history, or an empty function behind
// it, means Up and Down recall nothing.
struct InputState {
    std::string* text;
    const HistoryKey* history;
};

int input_callback(ImGuiInputTextCallbackData* data) {
    auto* state = static_cast<InputState*>(data->UserData);
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        // Resizing may move the string's storage, so Buf has to be pointed at the new address or
        // ImGui would go on writing to the old one.
        state->text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = state->text->data();
    } else if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory && state->history && *state->history) {
        const bool up = data->EventKey == ImGuiKey_UpArrow;
        // No value leaves the field as it is, whereas an empty string clears it. The edit goes
        // through ImGui's own functions because ImGui holds the live text while the field is
        // active.
        if (auto recalled = (*state->history)(up)) {
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, recalled->c_str());
            data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
        }
    }
    return 0;
}

}  // namespace

bool string_input(const char* id, std::string& text, const char* hint, float width, const HistoryKey& history) {
    InputState state{&text, &history};
    ImGui::SetNextItemWidth(width);
    const ImGuiInputTextFlags flags =
        ImGuiInputTextFlags_CallbackResize | ImGuiInputTextFlags_CallbackHistory | ImGuiInputTextFlags_EnterReturnsTrue;
    // Guarantees spare capacity; the size passed below is capacity plus one, counting the
    // terminator. Growth beyond that goes through the resize callback.
    text.reserve(text.size() + 1);
    return ImGui::InputTextWithHint(id, hint, text.data(), text.capacity() + 1, flags, input_callback, &state);
}

void string_editor(const char* id, std::string& text, ImVec2 size) {
    InputState state{&text, nullptr};
    text.reserve(text.size() + 1);
    ImGui::InputTextMultiline(id, text.data(), text.capacity() + 1, size, ImGuiInputTextFlags_CallbackResize, input_callback, &state);
}

}  // namespace qv::ui::pages::terminal
