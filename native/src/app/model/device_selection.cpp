// Choosing another device model and importing one from a BSDL file. Both start the waveform
// afresh, so that samples of one model are never shown under another.
#include "app/main_app.h"

#include "app/waveform/empty_capture.h"
#include "backends/device_identity.h"
#include "formats/bsdl/bsdl_reader.h"
#include "i18n/translate.h"
#include "platform/open_dialog.h"

namespace qv::app {

void MainApp::select_device(std::size_t index) {
    if (index >= model.devices.size() || index == model.selected_device_index) return;
    reset_scan_status();
    model.selected_device_index = index;
    empty_capture_history(capture);
    adapters.chain_result.reset();  // the hardware error notice belonged to the previous model
    window.status_text = i18n::translate_fill(chinese(), "Selected {device}; waveform cleared", {{"device", selected_device().name}});
}

void MainApp::import_bsdl_file(const std::filesystem::path& path) {
    if (jtag_or_file_busy()) return;
    auto parsed = formats::bsdl::parse_bsdl_file(path);
    if (!parsed.ok()) {
        log(LogLevel::Error, "BSDL import failed: " + parsed.error().message());
        return;
    }
    model::JtagDevice device = std::move(parsed).value();
    const std::string name = device.name;
    const std::size_t pins = device.pins.size();
    model.devices.push_back(std::move(device));
    model.selected_device_index = model.devices.size() - 1;
    reset_scan_status();
    empty_capture_history(capture);
    log(LogLevel::Success, "Loaded BSDL " + name + " with " + std::to_string(pins) + " pins.");
    if (adapters.chain_report) check_bsdl_idcode(backends::check_capture_target_in_chain(selected_device(), *adapters.chain_report));
}

void MainApp::import_bsdl_dialog() {
    if (jtag_or_file_busy()) return;
    if (auto path = platform::show_open_dialog({"BSDL", {"bsd", "bsdl", "bsm", "txt"}})) import_bsdl_file(*path);
}

}  // namespace qv::app
