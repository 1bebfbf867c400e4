#include "app/cpu/cpu_package_status.h"

#include "app/main_app.h"

#include <nlohmann/json.hpp>

namespace qv::app {

nlohmann::json cpu_package_status_json(const MainApp& app) {
    return {{"id_discovery_running", false},
            {"imported_waveform", nullptr},
            {"installed", app.packages.installed(FeaturePackageId::CpuBoundaryIo)},
            {"observed_idcodes_tdo_order", nlohmann::json::array()},
            {"profile", nullptr},
            {"profile_matches_observed_ids", false},
            {"status", app.cpu.cpu_status},
            {"waveform", nullptr},
            {"waveform_ready", false}};
}

}  // namespace qv::app
