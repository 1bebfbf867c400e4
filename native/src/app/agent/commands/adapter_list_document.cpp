// The adapter list document: what the adapter list, refresh and select commands answer.
#include "app/agent/agent_controller.h"
#include "app/capture/capture_controller.h"

#include "backends/ftdi_mpsse/ftdi_driver.h"

#include <nlohmann/json.hpp>

namespace qv::app {

// Builds the document from the adapter state as it stands; no adapter search runs here. Absent
// values are written as null, so the five keys are present in every answer.
nlohmann::json AgentController::adapter_list_json() const {
    const AdaptersState& adapters = targets_.adapters.state();
    // Starts as an explicit array so that an empty adapter list gives [] and not null.
    nlohmann::json listed = nlohmann::json::array();
    for (const backends::AdapterDescriptor& adapter : adapters.adapters) listed.push_back(adapter.serialize());
    const std::optional<std::size_t> selected = adapters.selected_adapter;
    // selected_index is tested for presence, not for its value: selecting the first adapter gives
    // 0, no selection gives null.
    return {{"adapters", std::move(listed)},
            {"connected", adapters.connected_adapter ? adapters.connected_adapter->serialize() : nlohmann::json(nullptr)},
            {"ftdi_driver_problem", adapters.ftdi_driver_problem
                                        ? nlohmann::json(backends::ftdi_mpsse::ftdi_driver_error_text(*adapters.ftdi_driver_problem))
                                        : nlohmann::json(nullptr)},
            {"ok", true},
            {"selected_index", selected ? nlohmann::json(*selected) : nlohmann::json(nullptr)}};
}

}  // namespace qv::app
