#pragma once
// The cursor readout in the time ruler's label cell: two cursors give their distance and its
// frequency, one cursor its time, none a hint.

#include "waveform/palette.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::waveform {

// Shown through translate.
inline constexpr std::string_view kRulerHintWithData = "Click ruler to place cursor";
inline constexpr std::string_view kRulerHintWithoutData = "Time";

enum class RulerCaptionKind : std::uint8_t { Distance, Cursor, Hint };

struct RulerCaption {
    RulerCaptionKind kind = RulerCaptionKind::Hint;
    std::string text;       // "ΔAB  1.500 ms", "A  250 µs" or the hint (to translate)
    std::string frequency;  // Distance only; empty for a distance of 0
    Rgba colour = kGreyText;
};

// The cursors shown: A and B, else A and C, else B and C, else the one that is set.
RulerCaption ruler_caption(const std::array<std::optional<std::uint64_t>, 3>& cursors, bool has_data);

}  // namespace qv::waveform
