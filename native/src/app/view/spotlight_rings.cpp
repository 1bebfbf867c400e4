/*
 * Computes two rings around a target from the clock alone, so equal times give equal rings.
 */
#include "app/view/spotlight_rings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::app::view {
namespace {

constexpr double PULSE_SECONDS = 1.6;

Rect grown(const Rect& r, float by) { return {r.min_x - by, r.min_y - by, r.max_x + by, r.max_y + by}; }

// Clamping before the cast keeps the rounded value within a byte.
std::uint8_t alpha_byte(double opacity) { return static_cast<std::uint8_t>(std::lround(std::clamp(opacity * 255.0, 0.0, 255.0))); }

}  // namespace

std::array<SpotlightRing, 2> spotlight_rings(const Rect& target, double seconds) {
    // m swings between 0 and 1: 0.5 at 0 s, 1 at 0.4 s, 0 at 1.2 s. The outer margin thus runs
    // from 6 to 10, while the inner stays at 3 and only its alpha pulses.
    const double m = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * seconds / PULSE_SECONDS);
    SpotlightRing outer;
    outer.rect = grown(target, static_cast<float>(6.0 + 4.0 * m));
    outer.rounding = 8;
    outer.thickness = 3;
    outer.alpha = alpha_byte(0.12 + 0.18 * m);
    SpotlightRing inner;
    inner.rect = grown(target, 3);
    inner.rounding = 6;
    inner.thickness = 2;
    inner.alpha = alpha_byte(0.45 + 0.55 * m);
    return {outer, inner};
}

}  // namespace qv::app::view
