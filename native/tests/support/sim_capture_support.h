#pragma once
// Shared by the capture tests that run the main window against the simulators: the simulated
// single-TAP board, its FTDI channel attached as the adapter, the frame loop and the comparison
// of retained levels with a simulated TAP's pin generators.

#include "support/controller_state.h"
#include "app/main_app.h"
#include "backends/ftdi_mpsse/backend.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"
#include "backends/ftdi_mpsse/mpsse_link.h"
#include "base/result.h"
#include "formats/bsdl/bsdl_reader.h"
#include "testing/sim_environment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace qv::app::sim_capture {

// The Cyclone V BSDL the simulated boards' devices read.
inline std::filesystem::path cyclone_bsdl() { return std::filesystem::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd"; }

// The shipped single-TAP FT2232H board, paced to the clock so every scan has its own
// microsecond, its device reading the Cyclone V BSDL, changed by `change`, set up in `dir` and
// applied to this process.
inline Result<sim::SimEnvironment, std::string> paced_single_tap_board(const std::filesystem::path& dir,
                                                                       const std::function<void(nlohmann::json&)>& change = {}) {
    auto doc = nlohmann::json::parse(std::ifstream(sim::built_sim_paths().scenarios_dir / "ft2232h_single_tap.json"));
    doc["time_scale"] = 1.0;
    doc["pace_to_tck"] = true;
    for (auto& [name, chain] : doc["chains"].items())
        for (auto& device : chain["devices"]) device["bsdl"] = cyclone_bsdl().string();
    if (change) change(doc);
    auto env = sim::SimEnvironment::from_json(doc.dump(), dir);
    if (env.ok()) env->apply_to_this_process();
    return env;
}

// Opens the first simulated FTDI channel at 6 MHz and attaches it as the adapter code does,
// described as an FT2232H with the given serial number.
inline void attach_first_ftdi_channel(MainApp& app, const std::string& serial) {
    namespace ftdi = backends::ftdi_mpsse;
    const ftdi::D2xxApi& api = ftdi::d2xx();
    auto list = ftdi::read_d2xx_device_list(api);
    ASSERT_TRUE(list.ok() && !list->empty());
    ftdi::FtHandle handle = nullptr;
    ASSERT_EQ(api.open(0, &handle), ftdi::kFtOk);
    auto tck = ftdi::configure_mpsse_link(api, handle, 6'000'000);
    ASSERT_TRUE(tck.ok());
    qv::test::adapters_state(app).attach(std::make_unique<ftdi::FtdiBackend>(
        backends::AdapterDescriptor{"FT2232H", serial, 0x0403, 0x6010, 0, 0, backends::AdapterKind::FtdiMpsse},
        ftdi::FtdiConnection(api, handle, tck.value())));
}

// The Cyclone V read from its BSDL as the one device model.
inline void load_cyclone_model(MainApp& app) {
    auto device = formats::bsdl::parse_bsdl_file(cyclone_bsdl());
    ASSERT_TRUE(device.ok());
    app.model().devices() = {std::move(device.value())};
}

// Frame phases (take the scans in, then any chain result) until `done` holds or `limit` has
// passed. Returns the longest single frame, which is where a stop from the frame loop shows.
inline std::chrono::steady_clock::duration run_frames(MainApp& app, const std::function<bool()>& done,
                                                      std::chrono::steady_clock::duration limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    Clock::duration longest{};
    while (!done() && Clock::now() < deadline) {
        const auto before = Clock::now();
        app.capture().poll_scan_session(app.roads());
        app.capture().handle_chain_scan_result(app.roads());
        longest = std::max(longest, Clock::now() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return longest;
}

// True once no identification or capture runs any more: the capture ended, or never started.
inline bool capture_ended(const MainApp& app) { return !qv::test::adapters_state(app).idcode_check_job && !qv::test::capture_state(app).scan_session; }

// Frame phases until `count` samples were appended or the capture ended, within a minute.
inline void run_until_samples(MainApp& app, std::uint64_t count) {
    run_frames(app, [&] { return app.capture().waveform().history().samples_appended() >= count || capture_ended(app); }, std::chrono::seconds(60));
}

// Checks every retained sample against the generators of `tap` that count captures. The caller
// must already know that retained sample k is capture k (no scan dropped or thinned out).
// Returns how many levels were compared.
inline int expect_levels_follow_capture_generators(const capture::WaveformHistory& history, const model::JtagDevice& device,
                                                   const sim::TapSpec& tap) {
    EXPECT_EQ(history.memory_samples().size(), history.samples_appended()) << "samples left memory";
    std::map<int, std::size_t> pin_of_cell;
    for (std::size_t i = 0; i < device.pins.size(); ++i) {
        const model::Pin& p = device.pins[i];
        if (p.bsr_cell && p.bsr_function && (*p.bsr_function == "input" || *p.bsr_function == "bidir"))
            pin_of_cell[static_cast<int>(*p.bsr_cell)] = i;
    }
    int compared = 0;
    std::uint64_t k = 0;
    for (const model::HistorySample& sample : history.memory_samples()) {
        for (const sim::CellDrive& drive : tap.drives) {
            if (drive.generator.time_base != sim::TimeBase::Capture) continue;
            const auto pin = pin_of_cell.find(drive.cell);
            if (pin == pin_of_cell.end()) continue;
            if (sample.levels.at(pin->second) != drive.generator.level_at(k, 0)) {
                ADD_FAILURE() << "capture " << k << ", cell " << drive.cell << ": level "
                              << int(sample.levels.at(pin->second)) << ", generator "
                              << drive.generator.level_at(k, 0);
                return compared;
            }
            ++compared;
        }
        ++k;
    }
    return compared;
}

}  // namespace qv::app::sim_capture
