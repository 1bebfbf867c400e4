#pragma once
// Builds the ImGui font atlas: Inter, JetBrains Mono and Lucide compiled in, the system's
// Traditional Chinese UI font merged into every text font as the fallback for CJK glyphs.
// The atlas is baked at start-up with what the window's language draws, and again when it
// meets characters it lacks; the font files are needed only while it is built.

#include "app/view/baked_glyphs.h"
#include "app/view/icon_text.h"

#include <imgui.h>

#include <memory>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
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
    bool system_cjk_font = false;  // a Traditional Chinese system font was merged into the text fonts
    app::view::GlyphCoverage coverage = app::view::GlyphCoverage::EveryLanguage;
    // Kept alive while the atlas is in use: the translation table's characters, and those plus
    // the common Chinese characters for the body font that shows user data.
    std::vector<ImWchar> cjk_ranges;
    std::vector<ImWchar> cjk_body_ranges;
    std::vector<ImWchar> icon_ranges;  // the program's pictograms in the icon font
    // Characters met while drawing that the first bake lacked (glyph_demand.h): the built-in
    // faces' own ranges and the system face's, each with them added.
    std::vector<ImWchar> text_face_ranges;
    std::vector<ImWchar> extra_ranges;
    std::vector<ImWchar> cjk_extra_ranges;

    // The baked icon font closest to the requested size.
    ImFont* icon_font(float size) const;
};

// Adds every font to the atlas and bakes it with the characters of `coverage` and the `extra`
// ones met while drawing, each from whichever face has it. The atlas keeps no font file: its
// pixels are all that is drawn, and the renderer backend uploads them. Touches nothing outside
// `atlas`, so it may run on another thread while the window is made.
std::unique_ptr<UiFonts> setup_fonts(ImFontAtlas& atlas, app::view::GlyphCoverage coverage,
                                     const std::vector<app::view::GlyphRange>& extra);
// The same, restoring the bake from `cache_file` when the last start's bake of the same fonts
// is there, and leaving this bake there otherwise (font_atlas_cache.h).
std::unique_ptr<UiFonts> setup_fonts(ImFontAtlas& atlas, app::view::GlyphCoverage coverage,
                                     const std::vector<app::view::GlyphRange>& extra,
                                     const std::optional<std::filesystem::path>& cache_file);
// The same for every language.
std::unique_ptr<UiFonts> setup_fonts(ImFontAtlas& atlas);
std::unique_ptr<UiFonts> setup_fonts(ImFontAtlas& atlas, const std::vector<app::view::GlyphRange>& extra);
// The same for the context's own atlas, with the body font as the default font.
std::unique_ptr<UiFonts> setup_fonts(ImGuiIO& io);

// Draws an icon glyph in the "icons" family at its size.
void icon_label(const UiFonts& fonts, const app::view::IconText& icon);

}  // namespace qv::ui::shell