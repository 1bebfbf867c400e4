#include "app/pins/pin_drawer_frame.h"

#include "app/capture/capture_operations.h"
#include "app/main_app.h"

#include <algorithm>

namespace qv::app {

float clamp_pin_drawer_width(float width, float available_width) {
    return std::clamp(width, PIN_DRAWER_MIN_WIDTH, std::max(available_width - 180.0f, PIN_DRAWER_START_WIDTH));
}

PinDrawerEffects apply_pin_drawer_frame(MainApp& app, const PinDrawerActions& actions) {
    return app.pins().apply_drawer_actions(actions, {selected_device(app).pins,
                                                     app.capture.waveform.view().trigger.signal,
                                                     app.capture.waveform_validation,
                                                     app.window.status_text,
                                                     app.window.pins_drawer_open,
                                                     app.chinese()});
}

}  // namespace qv::app
