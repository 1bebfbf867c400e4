#pragma once
// The simulators a test runs over, set up from a shipped scenario (tools/sim/scenarios): the
// D2XX library, the TAP chain, the fake jtagconfig, quartus_stp and vivado, and the USB tree.
// A test that drives the code in this process applies the environment here; a whole-program
// test gets it through ProgramFixture (support/program_fixture.h). Needs jtag_sim_testing.
//
//   auto board = simulated_board(dir, "de1_soc.json", [](nlohmann::json& doc) { ... });
//   ASSERT_TRUE(board.ok()) << board.error();
//   board->apply_to_this_process();

#include "base/result.h"
#include "testing/sim_environment.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::test {

// The Cyclone V BSDL the devices of the shipped scenarios read.
inline std::filesystem::path cyclone_bsdl() { return std::filesystem::path(QV_TEST_FIXTURES) / "bsdl" / "5CSEMA5F31C6.bsd"; }

// The shipped scenario `file` (e.g. "de1_soc.json") set up under `work_dir`: used where it lies,
// or, changed by `change`, copied there with its BSDL paths made absolute.
inline Result<sim::SimEnvironment, std::string> simulated_board(const std::filesystem::path& work_dir, std::string_view file,
                                                                const std::function<void(nlohmann::json&)>& change = {}) {
    namespace fs = std::filesystem;
    const fs::path scenarios = sim::built_sim_paths().scenarios_dir;
    if (!change) return sim::SimEnvironment::create(scenarios / file, work_dir);
    auto doc = nlohmann::json::parse(std::ifstream(scenarios / file));
    // The shipped paths are relative to the scenarios folder, and the copy lies elsewhere.
    for (auto& [name, chain] : doc["chains"].items())
        for (auto& device : chain["devices"])
            if (device.contains("bsdl"))
                device["bsdl"] = fs::weakly_canonical(scenarios / device["bsdl"].get<std::string>()).string();
    change(doc);
    return sim::SimEnvironment::from_json(doc.dump(1), work_dir);
}

// What a started program needs to reach a simulated board: the driver and the fake tools first
// on its paths, and its USB tree.
inline std::vector<std::pair<std::string, std::string>> board_environment(const sim::SimEnvironment& board) {
    auto env = board.child_environment();
    env.push_back({"QV_TEST_USB_ROOT", board.sysfs_root().string()});
    return env;
}

}  // namespace qv::test
