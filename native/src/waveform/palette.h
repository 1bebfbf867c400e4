#pragma once
// The waveform view's colours, RGBA with alpha premultiplied.

#include <cstdint>

namespace qv::waveform {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr Rgba kInputTrace{59, 130, 246, 255};  // input and clock
inline constexpr Rgba kOutputTrace{239, 68, 68, 255};
inline constexpr Rgba kBidirTrace{34, 211, 238, 255};
inline constexpr Rgba kHighZEdge{248, 88, 92, 255};
inline constexpr Rgba kHighZDash{255, 82, 96, 255};
inline constexpr Rgba kBusTrace{250, 204, 21, 255};
inline constexpr Rgba kCursorColours[3] = {{250, 204, 21, 255}, {52, 211, 153, 255}, {244, 114, 182, 255}};
inline constexpr Rgba kTriggerColour{244, 114, 182, 255};
inline constexpr Rgba kGreyKind{140, 140, 140, 255};  // power, ground, no-connect and pins with no boundary cell
inline constexpr Rgba kGreyText{131, 131, 131, 255};
inline constexpr Rgba kLightText{227, 227, 227, 255};
inline constexpr Rgba kAmber{251, 191, 36, 255};
// The name column and the row furniture that the plot and the pin lanes share.
inline constexpr Rgba kColumnBackground{17, 17, 17, 255};
inline constexpr Rgba kRowSeparator{30, 30, 30, 255};
inline constexpr Rgba kHoverRowFill{9, 9, 9, 9};

// All four channels scaled by f and rounded.
constexpr Rgba scaled(Rgba c, double f) {
    auto s = [f](std::uint8_t v) { return static_cast<std::uint8_t>(v * f + 0.5); };
    return {s(c.r), s(c.g), s(c.b), s(c.a)};
}

}  // namespace qv::waveform
