#include "app/pins/pin_drawer_frame.h"

#include <algorithm>

namespace qv::app {

float clamp_pin_drawer_width(float width, float available_width) {
    return std::clamp(width, PIN_DRAWER_MIN_WIDTH, std::max(available_width - 180.0f, PIN_DRAWER_START_WIDTH));
}

}  // namespace qv::app
