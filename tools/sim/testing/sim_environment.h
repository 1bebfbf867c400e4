#pragma once
// Test-side helper for the simulators: writes a scenario's fake sysfs USB tree, and gives the
// environment that points child processes at the simulated driver and tools (LD_LIBRARY_PATH,
// PATH, QUARTUS_ROOTDIR, XILINX_VIVADO, QV_SIM_SCENARIO, QV_SIM_LOG, QV_SIM_SYSFS_ROOT,
// QV_SIM_FPGA_DESIGN). It also reads back the
// event log the simulators append to, for assertions such as "SAMPLE loaded once".
//
//   auto env = qv::sim::SimEnvironment::create(scenario_json_path, work_dir);
//   qv::platform::set_usb_devices_root_for_tests(env->sysfs_root());
//   spawn_options.env = env->child_environment();

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "core/scenario.h"

namespace qv::sim {

// Where the build put the simulators.
struct SimPaths {
    std::filesystem::path d2xx_dir;             // holds libftd2xx.so
    std::filesystem::path d2xx_incomplete_dir;  // a libftd2xx.so without FT_GetDeviceInfoList
    std::filesystem::path quartus_root;         // bin64/quartus_stp, bin64/jtagconfig
    std::filesystem::path vivado_root;          // bin/vivado
    std::filesystem::path remote_bitbang;       // the remote_bitbang front end for OpenOCD
    std::filesystem::path scenarios_dir;        // the shipped scenarios
};
SimPaths built_sim_paths();

// <root>/<busid>/{idVendor,idProduct,serial,busnum,devnum,product,manufacturer}, one folder per
// FTDI device (serial without its channel letter) and per extra USB device of the scenario.
Status<std::string> write_sysfs_tree(const Scenario& scenario, const std::filesystem::path& root);

struct LogSummary {
    std::map<std::string, int> ir_loads;  // instruction name -> times loaded (all TAPs)
    std::uint64_t boundary_shifts = 0;    // DR shifts through a boundary register
    bool boundary_zero_fill_only = true;  // every boundary shift had TDI all zero
    std::vector<std::string> notes;       // "source: what"
};

class SimEnvironment {
public:
    // Copies nothing: the scenario file is used where it lies; sysfs and log go in `work_dir`.
    static Result<SimEnvironment, std::string> create(const std::filesystem::path& scenario_file,
                                                      const std::filesystem::path& work_dir);
    // Writes `scenario_json` to work_dir/scenario.json first (BSDL paths relative to `base_dir`
    // must then be absolute or relative to work_dir).
    static Result<SimEnvironment, std::string> from_json(const std::string& scenario_json,
                                                         const std::filesystem::path& work_dir);

    const Scenario& scenario() const { return scenario_; }
    const std::filesystem::path& scenario_path() const { return scenario_path_; }
    const std::filesystem::path& sysfs_root() const { return sysfs_root_; }
    const std::filesystem::path& log_path() const { return log_path_; }
    // The board-control design of the FPGA between tool runs (state and fault knobs; absent: a
    // freshly configured design).
    const std::filesystem::path& fpga_design_path() const { return fpga_design_path_; }

    // Variables to set in a child process; PATH puts the fake tools first.
    std::vector<std::pair<std::string, std::string>> child_environment() const;
    // Sets the same variables in this process (the D2XX library reads QV_SIM_SCENARIO and
    // QV_SIM_LOG on each device-list call). LD_LIBRARY_PATH only reaches children: the loader
    // of this process read it at start-up, so in-process tests get it from ctest.
    void apply_to_this_process() const;

    // Takes a USB device out of the sysfs tree (a cable pulled out).
    Status<std::string> unplug_usb(const std::string& busid) const;

    // What the simulators logged for this environment. The log must be there and hold at least one
    // event: a missing or empty log (nothing was pointed at it, or nothing ran) fails the current
    // test here, as do lines that are not events, so that checks such as "no EXTEST" cannot pass
    // on nothing.
    LogSummary read_log() const;

private:
    Scenario scenario_;
    std::filesystem::path scenario_path_;
    std::filesystem::path sysfs_root_;
    std::filesystem::path log_path_;
    std::filesystem::path fpga_design_path_;
};

}  // namespace qv::sim
