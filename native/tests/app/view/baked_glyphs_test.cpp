// The fonts are baked with only what the program shows: every character of the translation
// table and every pictogram the window draws must be among the baked glyphs, or it would
// draw as a box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/view/baked_glyphs.h"
#include "app/view/icon_text.h"
#include "app/view/language_names.h"
#include "base/unicode_text.h"
#include "i18n/builtin_translations.h"

namespace qv::app::view {
namespace {

TEST(BakedGlyphs, EveryTranslatedCharacterIsBaked) {
    const auto ranges = translated_text_glyph_ranges();
    const std::string_view table = i18n::builtin_translation_source();
    ASSERT_FALSE(table.empty());
    std::size_t checked = 0;
    for (std::size_t i = 0; i < table.size();) {
        const auto [code_point, length] = base::decode_utf8_at(table, i);
        i += std::max<std::size_t>(length, 1);
        if (code_point < 0x20) continue;  // the table's tabs and line breaks
        EXPECT_TRUE(ranges_hold(ranges, code_point)) << std::hex << "U+" << static_cast<std::uint32_t>(code_point);
        checked += code_point >= 0x4E00 ? 1 : 0;
    }
    EXPECT_GT(checked, 100u);  // the table's Han characters were seen
    for (const char32_t c : {U'A', U'~', U'é', U'\u3002', U'\uFF0C'}) EXPECT_TRUE(ranges_hold(ranges, c));
    // The language selector's own-language label, which no translation carries.
    for (const char32_t c : {U'\u7E41', U'\u9AD4', U'\u4E2D', U'\u6587'}) EXPECT_TRUE(ranges_hold(ranges, c)) << std::hex << static_cast<std::uint32_t>(c);
    // Not whole blocks: a Han character the program never shows is left to the fallback.
    std::size_t baked = 0;
    for (const auto& r : ranges) baked += r.last - r.first + 1;
    EXPECT_LT(baked, 8000u);
}

// The language menu names each language in its own script, outside the translation table.
TEST(BakedGlyphs, TheLanguageMenuNamesAreBaked) {
    const auto ranges = translated_text_glyph_ranges();
    for (const std::string_view name : LANGUAGE_NAMES) {
        for (std::size_t i = 0; i < name.size();) {
            const auto [code_point, length] = base::decode_utf8_at(name, i);
            i += std::max<std::size_t>(length, 1);
            EXPECT_TRUE(ranges_hold(ranges, code_point)) << name << std::hex << " U+" << static_cast<std::uint32_t>(code_point);
        }
    }
    EXPECT_TRUE(ranges_hold(ranges, U'\u7E41'));  // the one the table lacks
}

// An English window bakes the language menu's Chinese name and none of the table; a Chinese
// one bakes the whole table, and only it holds what an English window lacks.
TEST(BakedGlyphs, EnglishCoverageHoldsOnlyTheLanguageMenuNames) {
    const auto english = system_face_glyph_ranges(GlyphCoverage::EnglishOnly);
    for (const char32_t c : {U'\u7E41', U'\u9AD4', U'\u4E2D', U'\u6587'}) EXPECT_TRUE(ranges_hold(english, c));
    std::size_t baked = 0;
    for (const auto& r : english) baked += r.last - r.first + 1;
    EXPECT_EQ(baked, 4u);
    EXPECT_FALSE(ranges_hold(english, U'\u539F'));
    EXPECT_TRUE(ranges_hold(system_face_glyph_ranges(GlyphCoverage::EveryLanguage), U'\u539F'));

    using enum GlyphCoverage;
    EXPECT_EQ(glyph_coverage_for(i18n::UiLanguage::English), EnglishOnly);
    EXPECT_EQ(glyph_coverage_for(i18n::UiLanguage::TraditionalChinese), EveryLanguage);
    EXPECT_TRUE(coverage_holds(EnglishOnly, EnglishOnly));
    EXPECT_FALSE(coverage_holds(EnglishOnly, EveryLanguage));
    EXPECT_TRUE(coverage_holds(EveryLanguage, EnglishOnly));
    EXPECT_TRUE(coverage_holds(EveryLanguage, EveryLanguage));
}

// Every icon code point written in the window's sources must be listed to be baked.
TEST(BakedGlyphs, EveryIconTheSourcesDrawIsBaked) {
    const auto icons = program_icon_code_points();
    const auto baked = icon_glyph_ranges();
    for (const char32_t own : icons)
        EXPECT_TRUE(ranges_hold(baked, bundled_icon_code(own))) << std::hex << static_cast<std::uint32_t>(own);

    const std::regex literal(R"(\b0x(E[0-9A-Fa-f]{3}|F[0-8][0-9A-Fa-f]{2})\b)");
    const std::filesystem::path root = QV_SOURCE_TREE;
    std::size_t seen = 0;
    for (const char* folder : {"ui", "app", "waveform"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const auto name = entry.path().filename().string();
            // The icon map itself names the bundled font's code points.
            if (!entry.is_regular_file() || name == "icon_text.cpp" || name == "baked_glyphs.cpp") continue;
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end; ++it) {
                const auto code = static_cast<char32_t>(std::stoul((*it)[1].str(), nullptr, 16));
                ++seen;
                EXPECT_NE(std::find(icons.begin(), icons.end(), code), icons.end())
                    << entry.path() << " draws 0x" << (*it)[1].str() << ", which is not in program_icon_code_points()";
            }
        }
    }
    EXPECT_GT(seen, 10u);
}

}  // namespace
}  // namespace qv::app::view
