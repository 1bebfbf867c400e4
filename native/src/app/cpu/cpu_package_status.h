#pragma once
// The CPU Boundary I/O package as agents see it: the status document's "cpu_package" member
// and the CPU waveform stop reply's.

#include "app/cpu/cpu_capture_store.h"
#include "cpu_models/cpu_profile.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <span>

namespace qv::app {

class CpuController;

// {id_discovery_running, imported_waveform, installed, observed_idcodes_tdo_order, profile,
// profile_matches_observed_ids, status, waveform, waveform_ready}, keys sorted.
nlohmann::json cpu_package_status_json(const CpuController& cpu, bool package_installed);

// The profile's observable I/O that toggled in the store, most transitions first (equal counts in
// profile order): {"total": how many, "top": the first 64 as {signal, cell, latest, transitions}}.
struct ActiveSignals {
    std::size_t total = 0;
    nlohmann::json top;
};
ActiveSignals active_signals(std::span<const cpu_models::CpuObservableIo> io, const CpuCaptureStore& store);

}  // namespace qv::app
