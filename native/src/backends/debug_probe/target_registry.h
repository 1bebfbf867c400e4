#pragma once
// The core types OpenOCD can attach to: the target configurations of its scripts folder, named
// by their file names and grouped in families by the start of those names (stm32f4x and stm32h7x
// are both "stm32").

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "backends/openocd_tcl/openocd_scripts.h"

namespace qv::backends::debug_probe {

struct TargetFamily {
    std::string name;
    std::vector<std::string> targets;  // configuration names without ".cfg", in name order
};

using openocd_tcl::kOpenOcdScripts;

// The family of a target name: its leading letters and at most two digits after them, in ASCII
// lower case ("stm32f4x" -> "stm32", "nrf52" -> "nrf52", "lpc1768" -> "lpc17"); a name that does
// not start with a letter keeps its part before the first '_' or '-'.
std::string target_family(std::string_view target);

// Families in name order, each target in the first family its name gives.
std::vector<TargetFamily> group_targets(const std::vector<std::string>& targets);

// The registry of `scripts/target/*.cfg`; empty when that folder cannot be read.
std::vector<TargetFamily> load_target_registry(const std::filesystem::path& scripts = kOpenOcdScripts);

// Every target of every family, families and targets in registry order.
std::vector<std::string> target_names(const std::vector<TargetFamily>& registry);

// The configuration file of a target in the registry, relative to the scripts folder
// ("target/stm32f4x.cfg"); empty when the registry does not hold it.
std::string target_config(const std::vector<TargetFamily>& registry, std::string_view target);

}  // namespace qv::backends::debug_probe
