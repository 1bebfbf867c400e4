/*
 * Turns a simulator scenario into the files and variables a test needs. SimEnvironment::from_json
 * stores the text as a file and hands over to create, which loads the scenario, fixes the paths
 * under the work folder and has write_sysfs_tree lay out one folder of attribute files per USB
 * device. The const methods then work from those stored paths: child_environment publishes them to
 * other processes, unplug_usb deletes a device folder, and read_log condenses the events written
 * in the meantime. read_log reports problems as GoogleTest failures, so it belongs inside a
 * running test.
 */
#include "testing/sim_environment.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv::sim {

namespace fs = std::filesystem;

SimPaths built_sim_paths() {
    // The initialisers are positional and must follow the field order of SimPaths; every field is
    // a path, so a swapped pair would still compile.
    return SimPaths{QV_SIM_D2XX_DIR,     QV_SIM_D2XX_INCOMPLETE_DIR, QV_SIM_QUARTUS_ROOT,
                    QV_SIM_VIVADO_ROOT,  QV_SIM_REMOTE_BITBANG,      QV_SIM_SCENARIOS_DIR};
}

namespace {

std::string hex4(std::uint16_t v) {
    // Four digits and the terminator always fit, as the value has 16 bits: 0x403 becomes "0403".
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", v);
    return buf;
}

bool write_attribute(const fs::path& dir, const char* name, const std::string& value) {
    // If the open fails, the insertion below does nothing and the stream converts to false, so one
    // check covers both steps.
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out << value << "\n";
    return static_cast<bool>(out);
}

Status<std::string> write_device(const fs::path& root, const UsbSpec& d) {
    // The bus id becomes a single folder under `root`; these forms would name the root itself or a
    // place outside it.
    if (d.busid.empty() || d.busid.find('/') != std::string::npos || d.busid == "." || d.busid == "..")
        return err("USB bus id '" + d.busid + "' cannot name a folder");
    const fs::path dir = root / d.busid;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return err("cannot create " + dir.string() + ": " + ec.message());
    bool ok = write_attribute(dir, "idVendor", hex4(d.vid)) && write_attribute(dir, "idProduct", hex4(d.pid)) &&
              write_attribute(dir, "busnum", std::to_string(d.busnum)) &&
              write_attribute(dir, "devnum", std::to_string(d.devnum));
    // Devices without a serial string have no serial attribute in sysfs.
    if (ok && !d.serial.empty()) ok = write_attribute(dir, "serial", d.serial);
    if (ok && !d.product.empty()) ok = write_attribute(dir, "product", d.product);
    if (ok && !d.manufacturer.empty()) ok = write_attribute(dir, "manufacturer", d.manufacturer);
    if (!ok) return err("cannot write the attributes of " + dir.string());
    return ok_unit();
}

}  // namespace

Status<std::string> write_sysfs_tree(const Scenario& scenario, const fs::path& root) {
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec) return err("cannot create " + root.string() + ": " + ec.message());
    // Bus ids already given a folder. Looking up a new id with [] inserts it as false, so the test
    // and the later assignment share one entry.
    std::map<std::string, bool> written;
    for (const FtdiSpec& f : scenario.ftdi) {
        // One USB device per FTDI chip: the channels of a dual chip share it, and the USB serial
        // lacks the channel letter that D2XX appends.
        if (written[f.busid]) continue;
        written[f.busid] = true;
        UsbSpec d;
        d.busid = f.busid;
        d.vid = f.identity.vid;
        d.pid = f.identity.pid;
        d.serial = f.identity.serial;
        // For these types only, a final A or B is dropped: type 6 with serial "XY12A" gives
        // "XY12", while another type keeps "XY12A".
        if (!d.serial.empty() && (d.serial.back() == 'A' || d.serial.back() == 'B') &&
            (f.identity.type == 6 || f.identity.type == 7 || f.identity.type == 24))
            d.serial.pop_back();
        d.product = f.identity.description;
        d.manufacturer = "FTDI";
        d.busnum = f.busnum;
        d.devnum = f.devnum;
        if (auto st = write_device(root, d); !st) return st;
    }
    // Plain USB devices and debug probes share one pass. The pointers refer into `scenario`, which
    // outlives them.
    std::vector<const UsbSpec*> others;
    for (const UsbSpec& u : scenario.usb) others.push_back(&u);
    for (const DebugProbeSpec& p : scenario.debug_probes) others.push_back(&p.usb);
    for (const UsbSpec* u : others) {
        // Unlike FTDI channels, these may not share a bus id, neither with each other nor with an
        // FTDI chip written above.
        if (written[u->busid]) return err("USB bus id '" + u->busid + "' is used twice");
        written[u->busid] = true;
        if (auto st = write_device(root, *u); !st) return st;
    }
    return ok_unit();
}

Result<SimEnvironment, std::string> SimEnvironment::create(const fs::path& scenario_file, const fs::path& work_dir) {
    auto scenario = load_scenario_file(scenario_file);
    if (!scenario) return err(scenario.error());
    SimEnvironment env;
    env.scenario_ = std::move(scenario.value());
    // Made absolute so that a child process started in another working directory still finds the
    // file.
    env.scenario_path_ = fs::absolute(scenario_file);
    env.sysfs_root_ = work_dir / "sysfs";
    env.log_path_ = work_dir / "sim-events.jsonl";
    env.fpga_design_path_ = fs::absolute(work_dir / "fpga-design.json");
    std::error_code ec;
    // Removes folders of devices from an earlier scenario in the same work folder. The log and the
    // design file are left as they are.
    fs::remove_all(env.sysfs_root_, ec);
    if (auto st = write_sysfs_tree(env.scenario_, env.sysfs_root_); !st) return err(st.error());
    return env;
}

Result<SimEnvironment, std::string> SimEnvironment::from_json(const std::string& scenario_json, const fs::path& work_dir) {
    std::error_code ec;
    fs::create_directories(work_dir, ec);
    const fs::path path = work_dir / "scenario.json";
    {
        // The inner scope closes, and so flushes, the file before create reads it back.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << scenario_json;
        if (!out) return err("cannot write " + path.string());
    }
    return create(path, work_dir);
}

std::vector<std::pair<std::string, std::string>> SimEnvironment::child_environment() const {
    const SimPaths paths = built_sim_paths();
    auto prepend = [](const std::string& first, const char* var) {
        const char* old = std::getenv(var);
        // An unset or empty variable yields `first` alone: a trailing colon would add an empty
        // entry, which search paths read as the current directory.
        return (old && *old) ? first + ":" + old : first;
    };
    const std::string tools = (paths.quartus_root / "bin64").string() + ":" + (paths.vivado_root / "bin").string();
    return {
        {"LD_LIBRARY_PATH", prepend(paths.d2xx_dir.string(), "LD_LIBRARY_PATH")},
        {"PATH", prepend(tools, "PATH")},
        {"QUARTUS_ROOTDIR", paths.quartus_root.string()},
        {"XILINX_VIVADO", paths.vivado_root.string()},
        {"QV_SIM_SCENARIO", scenario_path_.string()},
        {"QV_SIM_LOG", log_path_.string()},
        {"QV_SIM_SYSFS_ROOT", sysfs_root_.string()},
        {"QV_SIM_FPGA_DESIGN", fpga_design_path_.string()},
    };
}

void SimEnvironment::apply_to_this_process() const {
    // The list is complete before the first setenv, so the prepended values come from the old
    // environment. A second call prepends the same folders again.
    for (const auto& [name, value] : child_environment()) setenv(name.c_str(), value.c_str(), 1);
}

Status<std::string> SimEnvironment::unplug_usb(const std::string& busid) const {
    std::error_code ec;
    if (busid.empty() || busid.find('/') != std::string::npos) return err("no such USB device");
    // remove_all returns the number of entries deleted and treats a missing path as zero without
    // an error, hence both tests.
    if (fs::remove_all(sysfs_root_ / busid, ec) == 0 || ec) return err("no USB device " + busid);
    return ok_unit();
}

LogSummary SimEnvironment::read_log() const {
    LogSummary summary;
    std::ifstream in(log_path_);
    if (!in) {
        // No simulator wrote here: whatever the caller checks next would hold on nothing.
        ADD_FAILURE() << "the simulators' event log " << log_path_ << " is missing";
        return summary;
    }
    std::size_t events = 0;
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        // With exceptions off, bad JSON comes back as a discarded value, so one broken line is
        // reported and the rest are still read.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object() || !j.contains("event")) {
            ADD_FAILURE() << "line " << number << " of the event log " << log_path_ << " is not an event: " << line;
            continue;
        }
        ++events;
        const std::string event = j.value("event", "");
        if (event == "ir_update") {
            ++summary.ir_loads[j.value("instruction", "")];
        } else if (event == "dr_shift" && j.value("register", "") == "BOUNDARY") {
            ++summary.boundary_shifts;
            // One shift that is not marked all zero clears this for good. It also stays true when
            // there were no boundary shifts, so read it together with boundary_shifts.
            if (!j.value("all_zero", false)) summary.boundary_zero_fill_only = false;
        } else if (event == "note") {
            summary.notes.push_back(j.value("source", "") + ": " + j.value("what", ""));
        }
    }
    // Rejected lines are not counted, so a log holding nothing but those gets this failure as
    // well.
    if (events == 0) ADD_FAILURE() << "the simulators' event log " << log_path_ << " is empty";
    return summary;
}

}  // namespace qv::sim
