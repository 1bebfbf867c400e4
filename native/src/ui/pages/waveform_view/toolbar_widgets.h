#pragma once
// The small pieces the waveform toolbars are built from, each with the width it takes so
// that a toolbar level can be measured before it is drawn: the row's fixed gap, captions,
// labels, buttons, icon buttons and vertical separators.

#include "ui/shell/font_setup.h"
#include "waveform/palette.h"

#include "ui/pages/waveform_view/im_colour.h"

#include <imgui.h>

#include <string>
#include <string_view>

namespace qv::ui::pages::waveform_view {


inline constexpr float kCaptionSize = 12.0f;

// Places items left to right with a fixed gap, starting on the current line.
class ToolbarRow {
public:
    explicit ToolbarRow(float gap) : gap_(gap) {}
    // Call before each item that is drawn.
    void next();
    // The same for an item `width` wide that starts a new line when it would pass the right edge.
    void next_or_wrap(float width);
    // True when an item `width` wide still fits on this line after the gap.
    bool fits(float width) const;

private:
    float gap_;
    bool first_ = true;
};

// Width of a text in a font at a size.
float text_width(ImFont* font, float size, std::string_view text);

// Grey caption at 12 points, vertically centred on the row's frame height.
float caption_width(const shell::UiFonts& fonts, std::string_view text);
void caption(const shell::UiFonts& fonts, std::string_view text);

// A plain label centred on the frame height.
float label_width(ImFont* font, float size, std::string_view text);
void label(ImFont* font, float size, std::string_view text, ImU32 colour);

// A button sized to its text (id after "##" in `id`).
bool text_button(std::string_view text, std::string_view id);

// A button sized to its text that shows whether it is on by its fill.
bool toggle_button(std::string_view text, std::string_view id, bool on);

// An icon glyph of the "icons" family as a button.
float icon_button_width(const shell::UiFonts& fonts, char32_t glyph, float size);
bool icon_button(const shell::UiFonts& fonts, char32_t glyph, float size, std::string_view id);
float icon_label_width(const shell::UiFonts& fonts, char32_t glyph, float size);
void icon_label(const shell::UiFonts& fonts, char32_t glyph, float size, ImU32 colour);

// A selectable entry showing user text (a pin's name) that is never read as a label or an id.
bool text_selectable(std::string_view id, std::string_view text, bool selected);

// The popup of a menu button drawn last: opened by `clicked`, placed below the button.
bool begin_button_menu(const char* popup_id, bool clicked, float min_width = 0.0f);

// A one-point vertical line over the frame height.
inline constexpr float kSeparatorWidth = 1.0f;
void vertical_separator();

// The last item's tooltip (plain text, never a format).
void item_tooltip(std::string_view text);

// Draws with a font at another size than it was baked at (scaled by ImGui).
class ScopedFontSize {
public:
    ScopedFontSize(ImFont* font, float size);
    ~ScopedFontSize();
    ScopedFontSize(const ScopedFontSize&) = delete;
    ScopedFontSize& operator=(const ScopedFontSize&) = delete;
};

}  // namespace qv::ui::pages::waveform_view
