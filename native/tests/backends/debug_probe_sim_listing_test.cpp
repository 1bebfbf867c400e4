// Debug probes listed from a scenario's USB tree: its probes only, not its boundary-scan cables.

#include <gtest/gtest.h>

#include "backends/debug_probe/probe_listing.h"
#include "platform/usb_devices.h"
#include "support/test_files.h"
#include "testing/sim_environment.h"

namespace dp = qv::backends::debug_probe;

TEST(DebugProbeSimListing, ListsTheScenarioProbesFromSysfs) {
    const auto scenarios = qv::sim::built_sim_paths().scenarios_dir;
    const std::pair<const char*, std::vector<dp::DebugProbeEntry>> cases[] = {
        {"stm32f4_remote_bitbang.json",
         {{"STM32 STLink", "066DFF495057717867", 0x0483, 0x374B, "interface/stlink.cfg"}}},
        {"de1_soc.json", {}},
    };
    for (const auto& [file, expected] : cases) {
        // Declared inside the loop and before env, so each scenario gets its own folder and that
        // folder outlives the environment built in it.
        qv::test::TempFolder work;
        auto env = qv::sim::SimEnvironment::create(scenarios / file, work.path());
        ASSERT_TRUE(env) << env.error();
        // The root is process-wide state: list_debug_probes() takes no argument and reads whatever
        // tree was set last.
        qv::platform::set_usb_devices_root_for_tests(env->sysfs_root());
        EXPECT_EQ(dp::list_debug_probes(), expected) << file;
    }
    // Without this, later tests in the same process would still look at the last scenario's tree.
    qv::platform::set_usb_devices_root_for_tests({});
}
