#pragma once
// Results of the checks the window runs on request and keeps for the rest of the run.

#include <nlohmann/json.hpp>

#include <optional>

namespace qv::app {

struct ReportsState {
    // The last qm_io_demo analysis of the Device page's developer check; historical, it is not
    // redone when the model or the capture changes.
    std::optional<nlohmann::json> io_demo_analysis;
};

}  // namespace qv::app
