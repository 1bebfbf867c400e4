/*
 * Applies device files within the call and starts waveform loads that finish later. A device load
 * is refused while an operation is busy, then parses whichever of the two files were named and
 * hands the results to the roads. A waveform load only picks the target and passes the path on.
 * Names and error texts go through to_utf8_lossy first, because the JSON library throws when it
 * serializes invalid UTF-8.
 */
#include "app/agent/commands/command_handlers.h"

#include "app/agent/commands/agent_file_helpers.h"
#include "app/agent/commands/command_roads.h"
#include "app/capture/capture_controller.h"
#include "app/model/model_controller.h"
#include "base/path_text.h"
#include "base/utf8.h"
#include "formats/pins/pin_assignments.h"

namespace qv::app::agent_commands {
namespace {

// Starts from an explicit array, so a report with no entries is sent as [] and not as null.
nlohmann::json text_array(const std::vector<std::string>& texts) {
    nlohmann::json array = nlohmann::json::array();
    for (const std::string& text : texts) array.push_back(base::to_utf8_lossy(text));
    return array;
}

}  // namespace

// Each path is optional. With neither given, nothing is applied and the reply holds only "ok" and
// the current device.
AgentReply run(const CommandTargets& to, const command::LoadDeviceFiles& load, const CommandCall&) {
    if (busy_operations(to).any())
        return conflict_reply("jtag_busy", "Wait for the current JTAG operation to finish (quellmar_wait), then retry.");

    // Both files are read before either is applied, so a bad second file leaves the model as it was.
    std::optional<model::JtagDevice> device;
    if (load.bsdl_path) {
        auto read = read_bsdl_file(*load.bsdl_path);
        if (!read) return conflict_reply("bsdl_load_failed", "BSDL import failed: " + base::to_utf8_lossy(read.error()));
        device = std::move(read.value());
    }
    std::optional<std::vector<formats::pins::PinAssignment>> entries;
    if (load.pin_assignment_path) {
        auto read = read_pin_assignment_file(*load.pin_assignment_path);
        if (!read) return conflict_reply("pin_assignment_failed", "Pin assignment failed: " + base::to_utf8_lossy(read.error()));
        entries = std::move(read.value());
    }

    nlohmann::json body{{"ok", true}};
    // The device goes in before the pin assignment, so when both files are named the assignment is
    // applied to a model that already holds the import.
    if (device) {
        // An agent reloading a BSDL replaces the model of the same name instead of adding a copy.
        const auto [name, pins] = to.roads.apply_imported_bsdl(std::move(*device), true);
        body["bsdl"] = {{"path", base::path_text(*load.bsdl_path)}, {"device", base::to_utf8_lossy(name)}, {"pins", pins}};
    }
    if (entries) {
        const PinAssignmentReport report = to.roads.apply_pin_assignment(*load.pin_assignment_path, *entries);
        body["pin_assignment"] = {{"path", base::path_text(*load.pin_assignment_path)},
                                  {"pins_renamed", report.pins_renamed},
                                  {"directions_updated", report.directions_updated},
                                  {"sites_not_found", text_array(report.sites_not_found)},
                                  {"conflicts", text_array(report.conflicts)}};
    }
    // Read after both steps, so it names the device that is selected once the import is done.
    body["current_device"] = base::to_utf8_lossy(to.model.selected_device().name);
    return {200, std::move(body)};
}

AgentReply run(const CommandTargets& to, const command::LoadWaveform& load, const CommandCall&) {
    const bool cpu_package = load.target == agent::WaveformTarget::CpuPackage;
    // Any target other than the CPU package maps to the main waveform.
    const auto target = cpu_package ? recording::WaveformLoadTarget::CpuPackage : recording::WaveformLoadTarget::MainWaveform;
    // A set optional is the refusal text and an empty one means the load has started, the reverse
    // of the Result checks above.
    if (auto refusal = to.roads.request_waveform_load(load.path, target))
        return conflict_reply("waveform_load_not_started", base::to_utf8_lossy(*refusal));
    return accepted_reply("load_waveform", std::string("Waveform load started for ") + recording::load_target_name(target) +
                                               " from " + base::path_text(load.path) +
                                               ". Poll quellmar_status until waveform_load is no longer running.");
}

}  // namespace qv::app::agent_commands
