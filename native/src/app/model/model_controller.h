#pragma once
// The device models the window works on and which one is selected. Imports and loads change the
// list; what else belongs to the shown model (its waveform, its scan status) is cleared by the
// caller that changes it.

#include "app/controller.h"
#include "app/model/model_state.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <vector>

namespace qv::app {

class ModelController final : public Controller {
public:
    ModelController() = default;

    // Never empty unless a caller emptied it; selected_device() puts a blank model back then.
    const std::vector<model::JtagDevice>& devices() const { return state_.devices; }
    std::vector<model::JtagDevice>& devices() { return state_.devices; }
    std::size_t selected_index() const { return state_.selected_device_index; }
    // Marks another model as shown without anything else; loads that bring their own selection.
    void set_selected_index(std::size_t index) { state_.selected_device_index = index; }

    // The shown model; an index past the end means the last one.
    model::JtagDevice& selected_device();
    const model::JtagDevice& selected_device() const;

    // Shows another device model; false when the index is out of range or already shown.
    bool select_device(std::size_t index);
    // Adds a model at the end and shows it; its index.
    std::size_t add_and_select(model::JtagDevice device);

private:
    ModelState state_;
};

}  // namespace qv::app
