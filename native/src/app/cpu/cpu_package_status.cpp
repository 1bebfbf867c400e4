/*
 * Turns the CPU package's current state into one JSON object without changing that state. The
 * entry function gathers the observed IDs, tests them against the held profile, and asks small
 * helpers for the profile, the imported recording and the live store. An absent part is reported
 * as null instead of being left out, so the set of keys stays the same. The ranking of active
 * signals joins two lists by position: entry i of the profile's I/O is signal i of the store.
 */
#include "app/cpu/cpu_package_status.h"

#include "app/cpu/cpu_pairing.h"
#include "app/main_app.h"
#include "backends/chain_report.h"
#include "base/saturating.h"
#include "base/utf8.h"
#include "capture/waveform_history.h"
#include "waveform/capture_status.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace qv::app {
namespace {

// Limits only the listed signals; the total still counts the ones beyond it.
constexpr std::size_t kTopActiveSignals = 64;

// Gives false for 0, true for 1, and null for another lane value or an index past the store's
// lanes, so an unknown level is not mistaken for low.
nlohmann::json latest_level(const CpuCaptureStore& store, std::size_t signal) {
    if (signal >= store.lane_state.size()) return nullptr;
    switch (store.lane_state[signal]) {
        case 0: return false;
        case 1: return true;
        default: return nullptr;
    }
}

nlohmann::json profile_json(const cpu_models::CpuProfile& profile) {
    return {{"bsr_bits", profile.bsr_len},
            {"entity", profile.entity_name},
            {"observable_io", profile.observable_io.size()},
            {"source_file", profile.source_file_name}};
}

nlohmann::json imported_waveform_json(const CpuPackageRun& run) {
    const capture::WaveformHistory& history = run.waveform.history();
    // Counts the samples still retained, which the product below multiplies by the watched
    // signals: 1000 samples of 8 signals give 8000 recording points. The product saturates instead
    // of wrapping.
    const std::uint64_t samples = waveform::retained_sample_count(history);
    const std::vector<std::size_t>& signals = history.watched_pins();
    // The run always carries the recording's own device; without one no signal counts as visible.
    const model::JtagDevice empty;
    // `device` may refer to `empty`, so that local has to live as long as the reference is used.
    const model::JtagDevice& device = run.waveform.device(empty);
    const auto visible = std::ranges::count_if(signals, [&](std::size_t pin) {
        // The bounds test must come first, because a watched pin number may lie beyond the
        // device's pin list.
        return pin < device.pins.size() && device.pins[pin].visible;
    });
    return {{"evidence_kind", "imported_waveform_file"},
            {"mode", capture::storage_mode_name(history.storage_mode())},
            {"path", base::to_utf8_lossy(run.path.string())},
            {"recording_points", base::sat_mul(samples, signals.size())},
            {"samples", samples},
            {"signals", signals.size()},
            {"source", run.waveform.source()},
            {"visible_signals", static_cast<std::uint64_t>(visible)}};
}

}  // namespace

ActiveSignals active_signals(std::span<const cpu_models::CpuObservableIo> io, const CpuCaptureStore& store) {
    struct Active {
        std::size_t index;
        std::uint64_t transitions;
    };
    std::vector<Active> active;
    // Stops at the shorter list, so a store and a profile of different sizes are not read out of
    // range.
    for (std::size_t i = 0; i < io.size() && i < store.transitions.size(); ++i) {
        if (store.transitions[i] > 0) active.push_back({i, store.transitions[i]});
    }
    // A stable sort keeps profile order among equal counts. Transitions of 5, 0, 9, 5 give the
    // indexes 2, 0, 3 and a total of 3.
    std::ranges::stable_sort(active, [](const Active& a, const Active& b) { return a.transitions > b.transitions; });
    ActiveSignals result{active.size(), nlohmann::json::array()};
    for (std::size_t k = 0; k < active.size() && k < kTopActiveSignals; ++k) {
        // The sort moved the entries, so the stored index is what leads back to the right I/O and
        // lane.
        const cpu_models::CpuObservableIo& signal = io[active[k].index];
        result.top.push_back({{"cell", signal.cell},
                              {"latest", latest_level(store, active[k].index)},
                              {"signal", signal.name},
                              {"transitions", active[k].transitions}});
    }
    return result;
}

nlohmann::json cpu_package_status_json(const MainApp& app) {
    const CpuState& cpu = app.cpu;
    const bool installed = app.packages().installed(FeaturePackageId::CpuBoundaryIo);
    const auto& profile = cpu.cpu_profile;

    nlohmann::json idcodes = nlohmann::json::array();
    for (std::uint32_t idcode : cpu.cpu_observed_idcodes) idcodes.push_back(backends::format_idcode_0x(idcode));
    // The test for an empty list matters: a composite rule without records would match zero
    // IDCODEs, and a chain that was not read would be reported as matching.
    const bool matches = profile && !cpu.cpu_observed_idcodes.empty() && profile_matches_chain(profile->id_rule, cpu.cpu_observed_idcodes);

    nlohmann::json waveform = nullptr;
    if (const auto& store = cpu.package.waveform) {
        ActiveSignals active;
        // A default JSON value is null. Setting an array here keeps the member an array when the
        // package is not installed or no profile is held.
        active.top = nlohmann::json::array();
        if (installed && profile) active = active_signals(profile->observable_io, *store);
        waveform = {{"active_signal_count_total", active.total},
                    {"retained_samples", store->retained},
                    {"samples", store->received},
                    {"signals", store->signal_count()},
                    {"top_active_signals", std::move(active.top)}};
    }
    // In the last member, `matches` is true only with a held profile, so the short circuit
    // protects the dereference after it. A single-TAP profile can match and still not be waveform
    // ready.
    return {{"id_discovery_running", cpu.package.id_discovery_running},
            {"imported_waveform", cpu.cpu_package_run ? imported_waveform_json(*cpu.cpu_package_run) : nlohmann::json(nullptr)},
            {"installed", installed},
            {"observed_idcodes_tdo_order", std::move(idcodes)},
            {"profile", profile ? profile_json(*profile) : nlohmann::json(nullptr)},
            {"profile_matches_observed_ids", matches},
            {"status", cpu.cpu_status},
            {"waveform", std::move(waveform)},
            {"waveform_ready", matches && profile->id_rule.kind == cpu_models::CpuIdcodeRuleKind::Composite}};
}

}  // namespace qv::app
