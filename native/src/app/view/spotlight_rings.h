#pragma once
// The spotlight that the setup guide and the interface tour draw around a control: two rounded
// rings that pulse once every 1.6 s.

#include "app/window/layout_rects.h"

#include <array>
#include <cstdint>

namespace qv::app::view {

struct SpotlightRing {
    Rect rect;
    float rounding = 0;
    float thickness = 0;
    std::uint8_t red = 242, green = 245, blue = 249;
    std::uint8_t alpha = 0;  // applied to the unmultiplied colour
    friend bool operator==(const SpotlightRing&, const SpotlightRing&) = default;
};

// Outer ring first. `seconds` is the UI clock.
std::array<SpotlightRing, 2> spotlight_rings(const Rect& target, double seconds);

}  // namespace qv::app::view
