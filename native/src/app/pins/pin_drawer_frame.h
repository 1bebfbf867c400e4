#pragma once
// The Pins drawer's frame seen from the application: the drawer's size, which Buses belong to
// the selected device, and applying the drawer's reports to the window's state.

#include "app/pins/pin_drawer_actions.h"
#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <span>
#include <vector>

namespace qv::app {

class MainApp;

inline constexpr float PIN_DRAWER_MIN_WIDTH = 220.0f;
inline constexpr float PIN_DRAWER_START_WIDTH = 370.0f;

// From 220 points to the larger of (available − 180) and 370 points.
float clamp_pin_drawer_width(float width, float available_width);

// Applies one frame's reports to the selected device's pins and the window's pin state.
PinDrawerEffects apply_pin_drawer_frame(MainApp& app, const PinDrawerActions& actions);

}  // namespace qv::app
