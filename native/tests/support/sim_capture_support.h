#pragma once
// Shared by the capture tests that run the main window against the simulators: the frame loop
// and the comparison of retained levels with a simulated TAP's pin generators.

#include "app/main_app.h"
#include "testing/sim_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace qv::app::sim_capture {

// Frame phases (take the scans in, then any chain result) until `done` holds or `limit` has
// passed. Returns the longest single frame, which is where a stop from the frame loop shows.
inline std::chrono::steady_clock::duration run_frames(MainApp& app, const std::function<bool()>& done,
                                                      std::chrono::steady_clock::duration limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    Clock::duration longest{};
    while (!done() && Clock::now() < deadline) {
        const auto before = Clock::now();
        app.poll_scan_session();
        app.handle_chain_scan_result();
        longest = std::max(longest, Clock::now() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return longest;
}

// Checks every retained sample against the generators of `tap` that count captures. The caller
// must already know that retained sample k is capture k (no scan dropped or thinned out).
// Returns how many levels were compared.
inline int expect_levels_follow_capture_generators(const capture::WaveformHistory& history, const model::JtagDevice& device,
                                                   const sim::TapSpec& tap) {
    EXPECT_EQ(history.memory_samples.size(), history.samples_appended) << "samples left memory";
    std::map<int, std::size_t> pin_of_cell;
    for (std::size_t i = 0; i < device.pins.size(); ++i) {
        const model::Pin& p = device.pins[i];
        if (p.bsr_cell && p.bsr_function && (*p.bsr_function == "input" || *p.bsr_function == "bidir"))
            pin_of_cell[static_cast<int>(*p.bsr_cell)] = i;
    }
    int compared = 0;
    std::uint64_t k = 0;
    for (const model::HistorySample& sample : history.memory_samples) {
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
