#pragma once
// Set-up for the window tests that run over the simulators: a shipped board scenario whose
// devices read the project's Cyclone V BSDL, and the program's options to reach its cable.
// Built only with the simulated FTDI driver (QV_SIM_CAPTURE).

#include "base/result.h"
#include "gui/gui_program.h"
#include "testing/sim_environment.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qv::test::gui {

// The Cyclone V BSDL the simulated boards' devices read.
std::filesystem::path cyclone_bsdl();

// The shipped scenario `file` (e.g. "ft2232h_single_tap.json") with every device BSDL path
// made absolute, changed by `change`, set up under <dir>/sim.
Result<sim::SimEnvironment, std::string> sim_board(const std::filesystem::path& dir, std::string_view file,
                                                   const std::function<void(nlohmann::json&)>& change = {});

// The program in `dir` over the simulated board: its driver and its USB devices.
GuiOptions board_options(const std::filesystem::path& dir, const sim::SimEnvironment& env);

// The same for the bench road: the open dialogs answered with `open_files` (paths joined by
// ':'), the save dialog with <dir>/bench.qm.
GuiOptions bench_options(const std::filesystem::path& dir, const sim::SimEnvironment& env, const std::string& open_files);

}  // namespace qv::test::gui
