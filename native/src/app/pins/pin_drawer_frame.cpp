/*
 * Lends the application's state to the drawer's actions for one call and writes back what changed,
 * and keeps the drawer's width within limits.
 */
#include "app/pins/pin_drawer_frame.h"

#include "app/main_app.h"

#include <algorithm>

namespace qv::app {

// The upper limit never drops below the start width, however narrow the window. With 1000
// available it is 820, or the start width if that is larger.
float clamp_pin_drawer_width(float width, float available_width) {
    return std::clamp(width, PIN_DRAWER_MIN_WIDTH, std::max(available_width - 180.0f, PIN_DRAWER_START_WIDTH));
}

PinDrawerEffects apply_pin_drawer_frame(MainApp& app, const PinDrawerActions& actions) {
    std::string status = app.services().status_text();
    // The actions only ever clear the proof check; it is copied here and cleared there too.
    std::optional<analysis::validation::WaveformValidation> validation = app.capture().waveform_validation();
    bool drawer_open = app.window().pins_drawer_open();
    // The pins and the trigger are changed in place, while validation, status and drawer_open are
    // local copies that need the steps below to take effect.
    auto effects = app.pins().apply_drawer_actions(actions, {app.model().selected_device().pins,
                                                             app.capture().waveform().view().trigger.signal,
                                                             validation,
                                                             status,
                                                             drawer_open,
                                                             app.chinese()});
    if (status != app.services().status_text()) app.services().set_status_text(std::move(status));
    if (!validation && app.capture().waveform_validation()) app.capture().set_waveform_validation(std::nullopt);
    app.window().set_pins_drawer_open(drawer_open);
    return effects;
}

}  // namespace qv::app
