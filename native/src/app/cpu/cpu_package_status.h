#pragma once
// The CPU Boundary I/O package as agents see it in the status document.

#include <nlohmann/json_fwd.hpp>

namespace qv::app {

class MainApp;

// {id_discovery_running, imported_waveform, installed, observed_idcodes_tdo_order, profile,
// profile_matches_observed_ids, status, waveform, waveform_ready}. No profile pairing or package waveform exists
// in this build, so those members show the package with nothing read and nothing paired.
nlohmann::json cpu_package_status_json(const MainApp& app);

}  // namespace qv::app
