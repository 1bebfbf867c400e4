// The font atlas without a window: baked once with every glyph the program draws, and holding
// no font file afterwards, neither a copy nor the compiled-in or mapped data it was lent.
#include "app/view/baked_glyphs.h"
#include "app/view/icon_text.h"
#include "ui/shell/font_setup.h"
#include "ui/shell/text_draw_hook.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <string_view>
#include <vector>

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

// A bake with extra characters met while drawing: every text font then holds them, from the
// built-in face when it has them (a check mark) and from the system face otherwise (Han).
TEST(SetupFonts, ExtraCharactersReachEveryTextFont) {
    ImGui::CreateContext();
    ImFontAtlas atlas;
    const ImWchar check = 0x2713, file = 0x9F9C, menu = 0x7E41;  // ✓, 龜 (not in the table), 繁 (the language menu)
    const std::vector<app::view::GlyphRange> extra = {{check, check}, {file, file}};
    {
        ImFontAtlas first;
        auto plain = setup_fonts(first);
        EXPECT_EQ(plain->body->FindGlyphNoFallback(check), nullptr) << "not baked unless met";
        if (plain->system_cjk_font) {
            EXPECT_EQ(plain->body->FindGlyphNoFallback(file), nullptr);
            EXPECT_NE(plain->body->FindGlyphNoFallback(menu), nullptr);
        }
    }
    auto fonts = setup_fonts(atlas, extra);
    ASSERT_TRUE(atlas.IsBuilt());
    for (ImFont* font : {fonts->body, fonts->small, fonts->monospace, fonts->mono_small, fonts->heading, fonts->title}) {
        EXPECT_NE(font->FindGlyphNoFallback(check), nullptr);
        if (fonts->system_cjk_font) EXPECT_NE(font->FindGlyphNoFallback(file), nullptr);
        EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr);
    }
    ImGui::DestroyContext();
}

// Every text drawn through ImGui reaches the hook with its font, whichever overload draws it.
TEST(TextDrawHook, SeesEveryTextWithItsFont) {
    struct Seen {
        const ImFont* font = nullptr;
        std::string text;
    };
    static std::vector<Seen> seen;
    seen.clear();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    auto fonts = setup_fonts(io);
    io.DisplaySize = ImVec2(400, 300);
    set_text_draw_hook([](const ImFont* font, const char* begin, const char* end) { seen.push_back({font, std::string(begin, end)}); });
    ImGui::NewFrame();
    ImGui::Begin("hook");
    ImGui::TextUnformatted("\xE2\x9C\x93 widget text");
    ImGui::PushFont(fonts->monospace);
    ImGui::GetWindowDrawList()->AddText(ImGui::GetCursorScreenPos(), IM_COL32_WHITE, "plain overload");
    ImGui::PopFont();
    ImGui::GetWindowDrawList()->AddText(fonts->heading, 15, ImVec2(0, 0), IM_COL32_WHITE, "font overload");
    ImGui::End();
    ImGui::Render();
    set_text_draw_hook(nullptr);
    ImGui::DestroyContext();

    auto find = [](std::string_view text) -> const Seen* {
        for (const auto& s : seen)
            if (s.text == text) return &s;
        return nullptr;
    };
    ASSERT_TRUE(find("\xE2\x9C\x93 widget text"));
    EXPECT_EQ(find("\xE2\x9C\x93 widget text")->font, fonts->body);
    ASSERT_TRUE(find("plain overload"));
    EXPECT_EQ(find("plain overload")->font, fonts->monospace);
    ASSERT_TRUE(find("font overload"));
    EXPECT_EQ(find("font overload")->font, fonts->heading);
}

}  // namespace
}  // namespace qv::ui::shell
