#pragma once
// The "Rename pin" window: one text field for the pin's display name, with "Use original",
// "Apply" and "Cancel"; shown while a rename is pending.

#include "analysis/validation/proof_checks.h"
#include "app/pins/pins_controller.h"
#include "model/jtag_device.h"

#include <optional>
#include <vector>

namespace qv::ui::pages::pins {

// `device_pins`: the selected device's pins; a changed name drops the waveform's `validation`.
void rename_pin_window(app::PinsController& pins, std::vector<model::Pin>& device_pins,
                       std::optional<analysis::validation::WaveformValidation>& validation);

}  // namespace qv::ui::pages::pins
