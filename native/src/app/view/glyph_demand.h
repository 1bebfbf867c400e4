#pragma once
// Characters the window drew that its fonts lack (a Chinese file or pin name, a "✓" from the
// serial port): noted as they are met, then handed to the shell in batches to be baked into the
// fonts between two frames. Pictograms, controls and what ImGui cannot hold are never asked
// for, each character only once, and the number of extras is bounded.

#include "app/view/baked_glyphs.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace qv::app::view {

inline constexpr std::size_t MAX_EXTRA_GLYPHS = 4096;
// A new batch waits this long after the last bake, so a stream of new characters costs one
// bake a second at most.
inline constexpr std::chrono::milliseconds GLYPH_REBAKE_SPACING{1000};

class GlyphDemand {
public:
    using Clock = std::chrono::steady_clock;

    // A character a drawn text asked of a font without it. False when it is not one to bake.
    bool note_missing(char32_t code_point);
    // New characters wait to be baked.
    bool pending() const { return !fresh_.empty(); }
    // When the waiting characters are due (now or later); nothing when none wait.
    std::optional<Clock::time_point> due_at() const;
    // Every extra character so far, for a bake that starts now; nothing is pending after it.
    std::vector<GlyphRange> take(Clock::time_point now);
    // The fonts' own ranges grew to `held` (the window turned to Chinese): what they now hold
    // is no longer asked for, nor counted against the bound.
    void forget(std::span<const GlyphRange> held);

private:
    std::set<char32_t> wanted_;
    std::set<char32_t> fresh_;  // noted since the last take

    std::optional<Clock::time_point> last_bake_;
};

}  // namespace qv::app::view
