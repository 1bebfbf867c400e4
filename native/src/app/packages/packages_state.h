#pragma once
// The seven feature packages: one table of what start-up reads for each, and the installed
// flag and status text each one ends with.

#include "onboarding/installed_extension.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv::app {

enum class FeaturePackageId : std::uint8_t {
    CpuBoundaryIo,
    WaveformCompare,
    WaveformConverter,
    McuDebug,
    CpuDebug,
    TopjtagImport,
    AgentMcp,
};

struct FeaturePackageInfo {
    FeaturePackageId id;
    onboarding::FeaturePackage package;
    // Status texts ({error} is the record's problem). Packages without a storage text say
    // nothing when the extensions folder itself cannot be found.
    std::string_view unreadable_template;
    std::string_view storage_unavailable_template;
};

// In the order start-up reads them.
inline constexpr std::array<FeaturePackageInfo, 7> FEATURE_PACKAGES = {{
    {FeaturePackageId::CpuBoundaryIo, onboarding::CPU_BOUNDARY_IO_PACKAGE,
     "CPU package status cannot be read: {error}", "CPU package storage is unavailable: {error}"},
    {FeaturePackageId::WaveformCompare, onboarding::WAVEFORM_COMPARE_PACKAGE,
     "Waveform Compare package status cannot be read: {error}",
     "Waveform Compare package storage is unavailable: {error}"},
    {FeaturePackageId::WaveformConverter, onboarding::WAVEFORM_CONVERTER_PACKAGE,
     "Waveform Converter package status cannot be read: {error}",
     "Waveform Converter package storage is unavailable: {error}"},
    {FeaturePackageId::McuDebug, onboarding::MCU_DEBUG_PACKAGE, "MCU Debug package status cannot be read: {error}", {}},
    {FeaturePackageId::CpuDebug, onboarding::CPU_DEBUG_PACKAGE, "CPU Debug package status cannot be read: {error}", {}},
    {FeaturePackageId::TopjtagImport, onboarding::TOPJTAG_IMPORT_PACKAGE,
     "TopJTAG Project Import package status cannot be read: {error}", {}},
    {FeaturePackageId::AgentMcp, onboarding::AGENT_MCP_PACKAGE, "Agent MCP package status cannot be read: {error}",
     "Agent MCP package storage is unavailable: {error}"},
}};

struct PackageStatus {
    bool installed = false;
    std::string status;  // empty, or the line naming the package's problem or state
};

struct PackagesState {
    std::array<PackageStatus, FEATURE_PACKAGES.size()> packages;
    // The extensions folder found at start-up; the install and remove actions use it.
    std::optional<std::filesystem::path> extensions_folder;

    PackageStatus& operator[](FeaturePackageId id) { return packages[static_cast<std::size_t>(id)]; }
    const PackageStatus& operator[](FeaturePackageId id) const { return packages[static_cast<std::size_t>(id)]; }
    bool installed(FeaturePackageId id) const { return (*this)[id].installed; }
};

}  // namespace qv::app
