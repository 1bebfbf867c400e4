// The CPU package controller's construction, its imported recording and the strip cache's road.
#include "app/cpu/cpu_controller.h"

#include "app/cpu/cpu_waveform_strips.h"

namespace qv::app {

CpuController::CpuController(SharedServices& services) : services_(services) {
    state_.cpu_status = tr("Not verified");
    state_.cpu_waveform_status = tr("CPU waveform not started");
}

capture::Waveform& CpuController::open_package_run(model::JtagDevice device, const std::filesystem::path& path) {
    // The old recording is destroyed before the new one is built, so the two are not held
    // together. The returned reference is good only until this run is replaced or reset.
    state_.cpu_package_run.reset();
    return state_.cpu_package_run.emplace(CpuPackageRun{capture::Waveform(std::move(device)), path}).waveform;
}

// state_.package.waveform must hold a store before this is called, as it is dereferenced without a
// test.
const std::vector<std::uint8_t>& CpuController::activity_strip(std::size_t signal, std::uint32_t pixels,
                                                               std::chrono::steady_clock::time_point now) {
    return cached_activity_strip(state_.package.strip_cache, *state_.package.waveform, signal, pixels, now);
}

}  // namespace qv::app
