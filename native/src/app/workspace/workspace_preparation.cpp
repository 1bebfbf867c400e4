/*
 * Takes a decoded workspace by value and reworks it in place. Two refusals come first; then the
 * selection, pin visibility and display order are settled on the file's own devices. The Buses are
 * resolved last, against a context built over those finished devices, so the device steps have to
 * stay ahead of it.
 */
#include "app/workspace/workspace_preparation.h"

#include "model/pin_lookup.h"
#include "model/saved_bus_resolution.h"

#include <algorithm>
#include <set>

namespace qv::app {

void apply_selected_signals(std::vector<model::JtagDevice>& devices, std::span<const std::string> signal_keys) {
    const std::set<std::string, std::less<>> listed(signal_keys.begin(), signal_keys.end());
    for (model::JtagDevice& device : devices) {
        for (model::Pin& pin : device.pins) {
            const std::string& shown = pin.display_name();
            // The flag is assigned, not only set, so a pin none of whose keys is listed becomes
            // hidden even if it was stored as visible.
            pin.visible = listed.contains(device.id + "_" + shown) || listed.contains(device.id + "_" + pin.name) ||
                          listed.contains(pin.id + "::" + shown);
        }
    }
}

Result<PreparedWorkspace, WorkspaceError> prepare_workspace(formats::workspace::WorkspaceFile file) {
    const bool current = file.schema == formats::workspace::kWorkspaceSchema;
    if (!file.schema.empty() && !current) return err(WorkspaceError(WorkspaceErrorKind::UnsupportedSchema, file.schema));
    if (file.devices.empty()) return err(WorkspaceError(WorkspaceErrorKind::NoDevices));

    // The refusal of an empty list above keeps size() - 1 from wrapping. With 3 devices, a saved
    // index of 7 becomes 2.
    file.selected_device = std::min<std::uint64_t>(file.selected_device, file.devices.size() - 1);
    // An empty list leaves the stored visibility alone; applying it would hide every pin.
    if (!file.selected_signals.empty()) apply_selected_signals(file.devices, file.selected_signals);
    for (model::JtagDevice& device : file.devices) model::normalize_display_order(device);

    model::BusResolutionContext context(file.devices);
    std::vector<model::BusGroup> kept;
    std::vector<model::RejectedBus> rejected;
    for (model::BusGroup& bus : file.bus_groups) {
        if (const auto why = model::resolve_saved_bus_why(context, bus))
            rejected.push_back({bus.name, *why});
        else
            kept.push_back(std::move(bus));
    }
    file.bus_groups = std::move(kept);
    auto warning = model::dropped_buses_warning(rejected);
    return PreparedWorkspace{std::move(file), current, std::move(warning)};
}

}  // namespace qv::app
