#pragma once
// Installed state of the seven feature packages as read at start-up.

#include <filesystem>
#include <optional>
#include <string>

namespace qv::app {

// The parts of the MCU Debug and CPU Debug states that start-up fills in.
struct McuDebugState {
    bool installed = false;
    std::string status_text;
    std::optional<std::filesystem::path> extensions_folder;
};

struct CpuDebugState {
    bool installed = false;
    std::string status_text;
    std::optional<std::filesystem::path> extensions_folder;
};

struct FeaturePackageState {
    bool cpu_boundary_io_installed = false;
    bool waveform_compare_installed = false;
    bool waveform_converter_installed = false;
    bool topjtag_import_installed = false;
    bool agent_mcp_installed = false;
    std::string cpu_boundary_io_status;
    std::string waveform_compare_status;
    std::string waveform_converter_status;
    std::string topjtag_import_status;
    std::string agent_mcp_status;
    std::optional<std::filesystem::path> extensions_folder;
    McuDebugState mcu_debug;
    CpuDebugState cpu_debug;
};

}  // namespace qv::app