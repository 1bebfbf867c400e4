#include "app/view/baked_glyphs.h"

#include <algorithm>

#include "app/view/icon_text.h"
#include "app/view/language_names.h"
#include "base/unicode_text.h"
#include "i18n/builtin_translations.h"

namespace qv::app::view {
namespace {

// A pictogram added to the window must be listed here to be baked.
constexpr char32_t kProgramIcons[] = {
    0xE06D, 0xE06E, 0xE06F, 0xE070, 0xE082, 0xE09E, 0xE0A1, 0xE0B6, 0xE0BA, 0xE106, 0xE11C,
    0xE13C, 0xE13D, 0xE145, 0xE14D, 0xE154, 0xE167, 0xE181, 0xE1B2, 0xE247, 0xE28F, 0xE345,
    0xE37F, 0xE455, 0xE45D, 0xE45F, 0xE4FA,
};

// Latin with Latin-1, CJK symbols and punctuation, fullwidth ASCII and the halfwidth forms.
constexpr GlyphRange kFixedTextRanges[] = {{0x0020, 0x00FF}, {0x3000, 0x303F}, {0xFF00, 0xFFEF}};

// Sorts and merges overlapping or adjacent ranges.
std::vector<GlyphRange> merged(std::vector<GlyphRange> ranges) {
    std::sort(ranges.begin(), ranges.end(), [](const GlyphRange& a, const GlyphRange& b) { return a.first < b.first; });
    std::vector<GlyphRange> out;
    for (const GlyphRange& r : ranges) {
        if (!out.empty() && r.first <= out.back().last + 1) out.back().last = std::max(out.back().last, r.last);
        else out.push_back(r);
    }
    return out;
}

// Each character of `text` from `lowest` up, as a range of one.
void add_characters(std::vector<GlyphRange>& ranges, std::string_view text, char32_t lowest) {
    for (std::size_t i = 0; i < text.size();) {
        const auto [code_point, length] = base::decode_utf8_at(text, i);
        if (code_point >= lowest) ranges.push_back({code_point, code_point});
        i += std::max<std::size_t>(length, 1);
    }
}

}  // namespace

std::span<const char32_t> program_icon_code_points() { return kProgramIcons; }

std::vector<GlyphRange> translated_text_glyph_ranges() {
    std::vector<GlyphRange> ranges(std::begin(kFixedTextRanges), std::end(kFixedTextRanges));
    add_characters(ranges, i18n::builtin_translation_source(), 0x20);
    for (const std::string_view name : LANGUAGE_NAMES) add_characters(ranges, name, 0x20);
    return merged(std::move(ranges));
}

GlyphCoverage glyph_coverage_for(i18n::UiLanguage language) {
    return language == i18n::UiLanguage::English ? GlyphCoverage::EnglishOnly : GlyphCoverage::EveryLanguage;
}

bool coverage_holds(GlyphCoverage baked, GlyphCoverage needed) {
    return baked == GlyphCoverage::EveryLanguage || needed == GlyphCoverage::EnglishOnly;
}

std::vector<GlyphRange> system_face_glyph_ranges(GlyphCoverage coverage) {
    if (coverage == GlyphCoverage::EveryLanguage) return translated_text_glyph_ranges();
    // The built-in faces hold the English texts; the menu's "繁體中文" needs the system face.
    std::vector<GlyphRange> ranges;
    for (const std::string_view name : LANGUAGE_NAMES) add_characters(ranges, name, 0x80);
    return merged(std::move(ranges));
}

std::vector<GlyphRange> icon_glyph_ranges() {
    std::vector<GlyphRange> ranges;
    for (const char32_t own : kProgramIcons) {
        const char32_t bundled = bundled_icon_code(own);
        ranges.push_back({bundled, bundled});
    }
    return merged(std::move(ranges));
}

bool ranges_hold(std::span<const GlyphRange> ranges, char32_t code_point) {
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), code_point,
                                        [](char32_t c, const GlyphRange& r) { return c < r.first; });
    return after != ranges.begin() && code_point <= std::prev(after)->last;
}

}  // namespace qv::app::view
