/*
 * Builds simulated environments from scenario files or inline JSON and checks what they give to
 * other code: a USB device tree on disk, variables for child processes and an event log. The USB
 * tests point the product's own enumerator at the generated tree, list the devices and put the
 * root back, because that root is shared by the whole test program. Each environment gets an
 * emptied folder under one temporary root. Scenarios with unusable or clashing bus ids must be
 * refused on creation.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/usb_devices.h"
#include "support/test_files.h"
#include "testing/sim_environment.h"

using namespace qv::sim;
namespace fs = std::filesystem;

namespace {

// The root is created on the first call and lasts until the program ends. A repeated name, such as
// "bad" in the loop below, starts empty again, so a name must not be reused while an earlier
// environment still needs its files.
fs::path work_dir(const std::string& name) {
    static const qv::test::TempFolder root;
    fs::path dir = root.path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

TEST(SimSysfs, De1SocTreeListsTheThreeCables) {
    auto env = SimEnvironment::create(built_sim_paths().scenarios_dir / "de1_soc.json", work_dir("de1"));
    ASSERT_TRUE(env) << env.error();
    qv::platform::set_usb_devices_root_for_tests(env->sysfs_root());
    auto devices = qv::platform::enumerate_usb_devices();
    // Reset before any ASSERT: a failed ASSERT returns from the test at once and would leave later
    // tests reading this tree.
    qv::platform::set_usb_devices_root_for_tests({});
    ASSERT_TRUE(devices) << devices.error();
    // Must be an ASSERT, since the loop below indexes three devices.
    ASSERT_EQ(devices->size(), 3u);
    struct Expected {
        std::uint16_t vid, pid;
        const char* serial;
        const char* bus;
        std::uint8_t address;
    };
    // Compared by index, so the order of enumeration is checked too, not just the set of devices.
    const Expected expected[] = {
        {0x0403, 0x6010, "FT8ZQ1", "1", 5},        // the FT2232H, its USB serial without the channel letter
        {0x09FB, 0x6010, "DE1SOC-7716", "1", 6},   // the board's USB-Blaster II
        {0x1443, 0x0001, "210249A2F3C1", "1", 7},  // the Digilent cable
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& d = (*devices)[i];
        EXPECT_EQ(d.vid, expected[i].vid);
        EXPECT_EQ(d.pid, expected[i].pid);
        // Comparing with an optional makes a device that has no serial fail, instead of passing
        // for one with an empty serial.
        EXPECT_EQ(d.serial_number, std::optional<std::string>(expected[i].serial));
        EXPECT_EQ(d.bus_id, expected[i].bus);
        EXPECT_EQ(d.address, expected[i].address);
    }
    // Unplugging removes the device's folder, so a second try on the same id finds nothing and
    // reports failure. A path such as "../x" is refused as well.
    ASSERT_TRUE(env->unplug_usb("1-3"));
    EXPECT_FALSE(fs::exists(env->sysfs_root() / "1-3"));
    EXPECT_FALSE(env->unplug_usb("1-3"));
    EXPECT_FALSE(env->unplug_usb("../x"));
}

TEST(SimSysfs, DebugProbesAreUsbDevicesToo) {
    auto env = SimEnvironment::create(built_sim_paths().scenarios_dir / "stm32f4_remote_bitbang.json", work_dir("stm32"));
    ASSERT_TRUE(env) << env.error();
    qv::platform::set_usb_devices_root_for_tests(env->sysfs_root());
    auto devices = qv::platform::enumerate_usb_devices();
    qv::platform::set_usb_devices_root_for_tests({});
    ASSERT_TRUE(devices) << devices.error();
    ASSERT_EQ(devices->size(), 1u);
    EXPECT_EQ((*devices)[0].vid, 0x0483);
    EXPECT_EQ((*devices)[0].pid, 0x374B);
    EXPECT_EQ((*devices)[0].serial_number, std::optional<std::string>("066DFF495057717867"));
    // A probe may not take a bus id another device has.
    EXPECT_FALSE(SimEnvironment::from_json(R"({"chains": {"c": {"devices": [{"ir_length": 4}]}},
        "usb": [{"busid": "3-1", "vid": 1}], "debug_probes": [{"busid": "3-1", "chain": "c"}]})",
                                           work_dir("clash")));
}

// A bus id becomes a folder name under the sysfs root. These three would climb out of it, nest a
// folder inside another, or name the parent itself.
TEST(SimSysfs, RefusesBusIdsThatAreNotFolderNames) {
    for (const char* busid : {"../evil", "a/b", ".."}) {
        auto env = SimEnvironment::from_json(std::string(R"({"usb":[{"busid":")") + busid + R"(","vid":1,"pid":2}]})",
                                             work_dir("bad"));
        EXPECT_FALSE(env) << busid;
    }
    // Two devices with one bus id would have to share a folder, so the scenario is refused even
    // though their vendor ids differ.
    auto twice = SimEnvironment::from_json(R"({"usb":[{"busid":"1-1","vid":1},{"busid":"1-1","vid":2}]})",
                                           work_dir("twice"));
    EXPECT_FALSE(twice);
}

TEST(SimEnvironmentVars, PointChildrenAtTheSimulators) {
    auto env = SimEnvironment::create(built_sim_paths().scenarios_dir / "ft2232h_single_tap.json", work_dir("vars"));
    ASSERT_TRUE(env) << env.error();
    const auto pairs = env->child_environment();
    // Looking up an absent variable in the map yields an empty string, so a missing one shows up
    // as a failed comparison, not an exception.
    std::map<std::string, std::string> vars(pairs.begin(), pairs.end());
    const SimPaths paths = built_sim_paths();
    // Only the start of the list is checked: the simulated library's folder must come first so
    // that the loader finds it before an installed one. PATH follows the same rule for the tools.
    EXPECT_EQ(vars["LD_LIBRARY_PATH"].rfind(paths.d2xx_dir.string(), 0), 0u);
    EXPECT_EQ(vars["PATH"].rfind((paths.quartus_root / "bin64").string(), 0), 0u);
    EXPECT_EQ(vars["QUARTUS_ROOTDIR"], paths.quartus_root.string());
    EXPECT_EQ(vars["XILINX_VIVADO"], paths.vivado_root.string());
    EXPECT_EQ(vars["QV_SIM_SCENARIO"], env->scenario_path().string());
    // The variables could be right while pointing at nothing, so the files they lead to are
    // checked as well.
    EXPECT_TRUE(fs::is_regular_file(paths.d2xx_dir / "libftd2xx.so"));
    EXPECT_TRUE(fs::is_regular_file(paths.quartus_root / "bin64" / "quartus_stp"));
    EXPECT_TRUE(fs::is_regular_file(paths.quartus_root / "bin64" / "jtagconfig"));
    EXPECT_TRUE(fs::is_regular_file(paths.vivado_root / "bin" / "vivado"));
}

// Checks on the event log must not pass on nothing: reading a log that no simulator wrote fails
// the test that reads it.
TEST(SimEnvironmentLog, MissingEmptyOrGarbledLogFailsTheReader) {
    auto env = SimEnvironment::create(built_sim_paths().scenarios_dir / "ft2232h_single_tap.json", work_dir("log"));
    ASSERT_TRUE(env) << env.error();
    // Catches the failure that read_log raises and passes only if its message contains this text.
    // The new environment has no log yet.
    EXPECT_NONFATAL_FAILURE(env->read_log(), "is missing");
    // Each of these temporary streams truncates the log and closes at the end of its statement, so
    // the content is on disk before read_log opens it.
    std::ofstream(env->log_path()) << "";
    EXPECT_NONFATAL_FAILURE(env->read_log(), "is empty");
    std::ofstream(env->log_path()) << "{\"event\":\"ir_update\",\"instruction\":\"SAMPLE\"}\n{\"event\":\"dr_sh\n";
    EXPECT_NONFATAL_FAILURE(env->read_log(), "line 2 of the event log");

    std::ofstream(env->log_path()) << "{\"event\":\"ir_update\",\"instruction\":\"SAMPLE\"}\n"
                                      "{\"event\":\"dr_shift\",\"register\":\"BOUNDARY\",\"all_zero\":true}\n"
                                      "{\"event\":\"note\",\"source\":\"d2xx\",\"what\":\"FT_Open status 0\"}\n";
    // One line of each kind: the SAMPLE load is counted under its name, the boundary shift counts
    // once and keeps the zero-fill flag true, and the note joins source and text with a colon.
    const LogSummary log = env->read_log();
    EXPECT_EQ(log.ir_loads.at("SAMPLE"), 1);
    EXPECT_EQ(log.boundary_shifts, 1u);
    EXPECT_TRUE(log.boundary_zero_fill_only);
    EXPECT_EQ(log.notes, std::vector<std::string>{"d2xx: FT_Open status 0"});
}
