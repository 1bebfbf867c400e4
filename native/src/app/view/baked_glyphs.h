#pragma once
// The characters the window's fonts are baked with. Baking costs start-up time and atlas
// memory per glyph, so the fonts hold what the program can show rather than whole blocks:
// Latin and the symbols the views draw, the CJK punctuation and fullwidth ASCII, every
// character of the translation table, and the icon font's glyphs for the program's pictograms.
// An English window starts without the translation table's characters: they are most of the
// bake's time and of the atlas, and it draws none of them until it speaks Chinese.

#include "i18n/ui_language.h"

#include <span>
#include <vector>

namespace qv::app::view {

struct GlyphRange {
    char32_t first = 0;
    char32_t last = 0;  // inclusive
};

// Every pictogram the program draws, by the program's own code point.
std::span<const char32_t> program_icon_code_points();

// What the system CJK face adds to each text font: Latin, CJK punctuation and fullwidth
// forms, every character of the built-in translation table and of the language menu's names.
// Sorted and disjoint.
std::vector<GlyphRange> translated_text_glyph_ranges();

// What a bake holds of the translated texts: the English window's characters only (its own
// and the language menu's names), or every language's.
enum class GlyphCoverage { EnglishOnly, EveryLanguage };

GlyphCoverage glyph_coverage_for(i18n::UiLanguage language);
// Fonts baked with `baked` draw every text of a window that needs `needed`.
bool coverage_holds(GlyphCoverage baked, GlyphCoverage needed);
// What the system CJK face adds to each text font for `coverage`. Sorted and disjoint.
std::vector<GlyphRange> system_face_glyph_ranges(GlyphCoverage coverage);

// The icon font's code points for program_icon_code_points(). Sorted and disjoint.
std::vector<GlyphRange> icon_glyph_ranges();

bool ranges_hold(std::span<const GlyphRange> ranges, char32_t code_point);

}  // namespace qv::app::view
