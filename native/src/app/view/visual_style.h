/*
 * Gathers the look of the interface in one constant, APP_VISUAL_STYLE, built from the member
 * defaults of VisualStyle. Colours are single grey levels from 0 (black) to 255 (white).
 */
#pragma once
// The application's text sizes, spacing and grey palette, applied over the toolkit's dark style.

#include <cstdint>

namespace qv::app::view {

struct Grey {
    std::uint8_t level;
};

struct Stroke {
    float width;
    std::uint8_t grey;
};

// The looks below are brace-initialised by position, so reordering these members would silently
// swap fills or strokes.
struct WidgetLook {
    std::uint8_t fill;
    std::uint8_t weak_fill;
    Stroke border;
    Stroke foreground;
};

struct TextSizes {
    float small = 11, body = 13, monospace = 12, button = 13, heading = 15;
};

struct VisualStyle {
    TextSizes text;
    float item_spacing_x = 8, item_spacing_y = 6;
    float button_padding_x = 8, button_padding_y = 4;
    float interact_min_height = 24;
    std::uint8_t window_fill = 25;
    std::uint8_t panel_fill = 20;
    float window_rounding = 6, menu_rounding = 6;
    Stroke window_stroke{1.0f, 44};
    std::uint8_t faint_background = 28;
    std::uint8_t extreme_background = 13;
    std::uint8_t code_background = 43;
    std::uint8_t selection_fill = 57;
    Stroke selection_stroke{1.0f, 245};
    float widget_rounding = 4;
    WidgetLook noninteractive{20, 20, {1.0f, 34}, {1.0f, 194}};
    WidgetLook inactive{43, 43, {1.0f, 50}, {1.0f, 227}};
    // Hovered and active widgets differ from the resting look by lighter fills and also by a
    // 1.5-wide foreground stroke.
    WidgetLook hovered{50, 50, {1.0f, 66}, {1.5f, 245}};
    WidgetLook active{68, 68, {1.0f, 92}, {1.5f, 245}};
    // Its fill equals window_fill, while the weak fill and border match the hovered look.
    WidgetLook open{25, 50, {1.0f, 66}, {1.0f, 245}};
};

inline constexpr VisualStyle APP_VISUAL_STYLE{};

}  // namespace qv::app::view
