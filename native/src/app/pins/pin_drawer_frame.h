#pragma once
// The Pins drawer's width rule.

namespace qv::app {

inline constexpr float PIN_DRAWER_MIN_WIDTH = 220.0f;
inline constexpr float PIN_DRAWER_START_WIDTH = 370.0f;

// From 220 points to the larger of (available − 180) and 370 points.
float clamp_pin_drawer_width(float width, float available_width);

}  // namespace qv::app
