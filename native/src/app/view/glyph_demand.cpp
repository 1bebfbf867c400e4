/*
 * Collects missing characters in two sets: one holds all extras still needed, the other those
 * awaiting a bake. Noting fills both, a take empties only the second, and the time of the last
 * take spaces out the next.
 */
#include "app/view/glyph_demand.h"

namespace qv::app::view {
namespace {

// The private use area: the pictograms, drawn from the icon font.
constexpr char32_t PRIVATE_USE_FIRST = U'\uE000';
constexpr char32_t PRIVATE_USE_LAST = U'\uF8FF';

bool bakeable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;  // controls draw nothing
    if (c >= 0xD800 && c <= 0xDFFF) return false;             // surrogates are no characters
    if (c >= PRIVATE_USE_FIRST && c <= PRIVATE_USE_LAST) return false;
    return c <= 0xFFFF;                                       // ImGui holds 16-bit characters
}

}  // namespace

bool GlyphDemand::note_missing(char32_t code_point) {
    if (!bakeable(code_point) || wanted_.size() >= MAX_EXTRA_GLYPHS) return false;
    if (!wanted_.insert(code_point).second) return false;
    fresh_.insert(code_point);
    return true;
}

std::optional<GlyphDemand::Clock::time_point> GlyphDemand::due_at() const {
    if (fresh_.empty()) return std::nullopt;
    // With no earlier bake the earliest possible time is returned, so the first batch is due at
    // once.
    if (!last_bake_) return Clock::time_point::min();
    return *last_bake_ + GLYPH_REBAKE_SPACING;
}

// Returns all wanted characters, not just the fresh ones, so earlier extras stay in the new bake.
std::vector<GlyphRange> GlyphDemand::take(Clock::time_point now) {
    fresh_.clear();
    last_bake_ = now;
    std::vector<GlyphRange> ranges;
    for (const char32_t c : wanted_) {  // ordered: neighbours join one range
        // U+4E00, U+4E01 and U+4E03 become two ranges: 4E00 to 4E01, and 4E03 alone.
        if (!ranges.empty() && ranges.back().last + 1 == c) ranges.back().last = c;
        else ranges.push_back({c, c});
    }
    return ranges;
}

void GlyphDemand::forget(std::span<const GlyphRange> held) {
    std::erase_if(wanted_, [held](char32_t c) { return ranges_hold(held, c); });
    std::erase_if(fresh_, [held](char32_t c) { return ranges_hold(held, c); });
}

}  // namespace qv::app::view
