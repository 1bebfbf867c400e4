// The target registry: OpenOCD's target configurations grouped in families by name.

#include <gtest/gtest.h>

#include <fstream>

#include "backends/debug_probe/target_registry.h"
#include "support/test_files.h"

namespace dp = qv::backends::debug_probe;

// Letters first, then two digits at most, in lower case: "lpc1768" gives "lpc17" and "AM335x"
// gives "am33". A name that starts with a digit has no leading letters and is kept up to its first
// separator, so "2nd_core-x" gives "2nd" and "1986ve1t" stays whole.
TEST(DebugProbeRegistry, FamilyIsTheLeadingLettersAndAtMostTwoDigits) {
    const std::pair<std::string, std::string> cases[] = {
        {"stm32f4x", "stm32"}, {"stm32h7x_dual_bank", "stm32"}, {"stm8l", "stm8"},   {"nrf52", "nrf52"},
        {"lpc1768", "lpc17"},  {"at91SAM3XXX", "at91"},         {"AM335x", "am33"}, {"altera_fpgasoc", "altera"},
        {"1986ve1t", "1986ve1t"}, {"2nd_core-x", "2nd"},        {"k40", "k40"},
    };
    for (const auto& [target, family] : cases) EXPECT_EQ(dp::target_family(target), family) << target;
}

TEST(DebugProbeRegistry, GroupsFamiliesInNameOrderAndFindsConfigurations) {
    // The input is out of order on purpose. "nrf51" and "nrf52" keep both digits and so form two
    // families, which with "stm32" makes three.
    const auto registry = dp::group_targets({"stm32h7x", "nrf52", "stm32f4x", "nrf51", "stm32f0x"});
    ASSERT_EQ(registry.size(), 3u);
    EXPECT_EQ(registry[0].name, "nrf51");
    EXPECT_EQ(registry[2].name, "stm32");
    EXPECT_EQ(registry[2].targets, (std::vector<std::string>{"stm32f0x", "stm32f4x", "stm32h7x"}));
    EXPECT_EQ(dp::target_names(registry),
              (std::vector<std::string>{"nrf51", "nrf52", "stm32f0x", "stm32f4x", "stm32h7x"}));
    EXPECT_EQ(dp::target_config(registry, "stm32f4x"), "target/stm32f4x.cfg");
    // "stm32" is a family and not a target, and the lookup answers an unknown target with an empty
    // string.
    EXPECT_EQ(dp::target_config(registry, "stm32"), "");
}

TEST(DebugProbeRegistry, LoadsOnlyTheCfgFilesOfTheTargetFolder) {
    qv::test::TempFolder scripts;
    // This call also creates the "target" folder that the streams below write into; they would
    // fail silently without it.
    std::filesystem::create_directories(scripts.path() / "target" / "1986ve1t_sub.cfg");  // a folder, not a file
    for (const char* name : {"stm32f4x.cfg", "swj-dp.tcl", "nrf52.cfg", ".cfg"})
        std::ofstream(scripts.path() / "target" / name) << "# test\n";
    EXPECT_EQ(dp::target_names(dp::load_target_registry(scripts.path())),
              (std::vector<std::string>{"nrf52", "stm32f4x"}));
    // A missing folder yields an empty registry instead of an exception.
    EXPECT_TRUE(dp::load_target_registry(scripts.path() / "missing").empty());
}
