// The device selector's road: another model is shown and what belonged to the previous one (its
// waveform, its scan status, its hardware error notice) goes.
#include "app/main_app.h"

#include "i18n/translate.h"

namespace qv::app {

void MainApp::choose_device(std::size_t index) {
    if (!model_->select_device(index)) return;
    capture_->reset_scan_status();
    capture_->empty_history();
    adapters_->set_chain_result(std::nullopt);  // the hardware error notice belonged to the previous model
    services_->set_status_text(
        i18n::translate_fill(chinese(), "Selected {device}; waveform cleared", {{"device", model_->selected_device().name}}));
}

}  // namespace qv::app
