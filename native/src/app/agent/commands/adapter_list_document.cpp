// The adapter list document: what the adapter list, refresh and select commands answer.
#include "app/main_app.h"

#include "backends/ftdi_mpsse/ftdi_driver.h"

#include <nlohmann/json.hpp>

namespace qv::app {

nlohmann::json adapter_list_json(const MainApp& app) {
    nlohmann::json listed = nlohmann::json::array();
    for (const backends::AdapterDescriptor& adapter : app.adapters().state().adapters) listed.push_back(adapter.serialize());
    const std::optional<std::size_t> selected = app.adapters().state().selected_adapter;
    return {{"adapters", std::move(listed)},
            {"connected", app.adapters().state().connected_adapter ? app.adapters().state().connected_adapter->serialize() : nlohmann::json(nullptr)},
            {"ftdi_driver_problem", app.adapters().state().ftdi_driver_problem
                                        ? nlohmann::json(backends::ftdi_mpsse::ftdi_driver_error_text(*app.adapters().state().ftdi_driver_problem))
                                        : nlohmann::json(nullptr)},
            {"ok", true},
            {"selected_index", selected ? nlohmann::json(*selected) : nlohmann::json(nullptr)}};
}

}  // namespace qv::app
