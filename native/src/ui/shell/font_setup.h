#pragma once
// Builds the ImGui font atlas: Inter, JetBrains Mono and Lucide compiled in, the system's
// Traditional Chinese UI font merged into every text font as the fallback for CJK glyphs.

#include "app/view/icon_text.h"
#include "formats/opentype/system_fonts.h"

#include <imgui.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qv::ui::shell {

struct UiFonts {
    ImFont* small = nullptr;      // 11
    ImFont* body = nullptr;       // 13
    ImFont* monospace = nullptr;  // 12
    ImFont* mono_small = nullptr; // 11, Latin only
    ImFont* button = nullptr;     // 13
    ImFont* heading = nullptr;    // 15, "semibold"
    ImFont* title = nullptr;      // 20, the agreement heading
    std::vector<std::pair<float, ImFont*>> icons;  // "icons" family, by size
    std::optional<formats::opentype::SystemFont> regular_system_font;
    std::optional<formats::opentype::SystemFont> bold_system_font;
    // Kept alive while the atlas is in use: the translation table's characters, and those plus
    // the common Chinese characters for the body font that shows user data.
    std::vector<ImWchar> cjk_ranges;
    std::vector<ImWchar> cjk_body_ranges;
    std::vector<ImWchar> icon_ranges;  // the program's pictograms in the icon font

    // The baked icon font closest to the requested size.
    ImFont* icon_font(float size) const;
};

// The Chinese fonts: the Windows Fonts folder when SystemRoot or WINDIR names one, otherwise
// the Traditional Chinese face that fontconfig finds.
std::pair<std::optional<formats::opentype::SystemFont>, std::optional<formats::opentype::SystemFont>> find_chinese_ui_fonts();

// Adds every font to the atlas; the caller builds the texture through the renderer backend.
std::unique_ptr<UiFonts> setup_fonts(ImGuiIO& io);

// Draws an icon glyph in the "icons" family at its size.
void icon_label(const UiFonts& fonts, const app::view::IconText& icon);

}  // namespace qv::ui::shell