// The font atlas without a window: baked once with every glyph the program draws, and holding
// no font file afterwards, neither a copy nor the compiled-in or mapped data it was lent.
#include "app/view/baked_glyphs.h"
#include "app/view/icon_text.h"
#include "ui/shell/font_setup.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace qv::ui::shell {
namespace {

TEST(SetupFonts, BakesEveryGlyphShownAndKeepsNoFontFile) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    auto fonts = setup_fonts(io);
    ASSERT_TRUE(io.Fonts->IsBuilt());

    for (const ImFontConfig& config : io.Fonts->ConfigData) {
        // Only ImGui's own fallback font, which it unpacks itself, may remain.
        if (config.FontData != nullptr) {
            EXPECT_TRUE(config.FontDataOwnedByAtlas);
            EXPECT_LT(config.FontDataSize, 64 * 1024);
        }
    }
    for (ImFont* font : {fonts->body, fonts->small, fonts->monospace, fonts->mono_small, fonts->heading, fonts->title}) {
        ASSERT_NE(font, nullptr);
        for (ImWchar c : {ImWchar('A'), ImWchar(0x00B5), ImWchar(0x2026)}) EXPECT_NE(font->FindGlyphNoFallback(c), nullptr) << c;
    }
    EXPECT_NE(fonts->body->FindGlyphNoFallback(0x0394), nullptr);  // Δ of cursor spans
    if (fonts->system_cjk_font) EXPECT_NE(fonts->body->FindGlyphNoFallback(0x539F), nullptr);
    for (const auto& [size, font] : fonts->icons) {
        for (auto code : app::view::program_icon_code_points()) {
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(app::view::bundled_icon_code(code))), nullptr)
                << size << " " << static_cast<unsigned>(code);
        }
    }
    // The atlas frees only what it allocated: nothing lent to it, compiled-in or mapped.
    ImGui::DestroyContext();
}

}  // namespace
}  // namespace qv::ui::shell
