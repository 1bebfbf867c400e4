/*
 * Holds the fixed texts of the Extensions window as a compile-time table, one row per package.
 * Rows are found by id through package_card, and feature_package gives the matching identifier and
 * version, which install_package fills into the row's templates. The texts are English and serve
 * as templates for translation, so the placeholder names inside them must stay in step with the
 * code that fills them.
 */
#pragma once
// The seven feature packages as the Extensions window lists them, in card order: what each
// card says and the messages its Install and Remove report.

#include "app/packages/packages_state.h"

#include <array>
#include <string_view>

namespace qv::app {

// The rows below fill this struct by position, and nearly every field is a string_view. Swapping
// two fields, or adding one in the middle, can still compile while texts land in the wrong place,
// so change the rows together with the order here. The views own nothing: the text behind them
// must last as long as the table, as string literals do.
struct PackageCard {
    // The key package_card searches by. It must be unique: the search stops at the first match, so
    // a second row with the same id would not be found.
    FeaturePackageId id;
    std::string_view title;        // shown as it stands, never translated
    std::string_view description;  // translated
    std::string_view note;         // small second line; empty for most packages
    // Looked up under its own English text; its one placeholder takes the package's version.
    std::string_view version_template;
    // The name without braces, which must match the one inside both version_template and
    // install_success. With "version" and a package version of 1.2.0, "Package v{version}" becomes
    // "Package v1.2.0".
    std::string_view version_placeholder;
    // The open button in the installed row; empty when the package has none.
    std::string_view open_button;
    // The Install button's hover text; empty when it has none.
    std::string_view install_tooltip;
    // Messages. An empty folder_absent means the install or removal failure message with
    // {error} = "the install location is unavailable".
    std::string_view folder_absent;
    // Filled with the version by install_package. Empty for Agent MCP, which does not take that
    // path.
    std::string_view install_success;
    // Needs an {error} placeholder, as removal_failure does; the cause is put in there.
    std::string_view install_failure;
    // Translated as it stands, with nothing filled in, so a placeholder here would be shown to the
    // user literally.
    std::string_view removal_success;
    std::string_view removal_failure;
};

// Shared by four rows. MCU Debug and CPU Debug leave the tooltip empty, and Agent MCP has its own
// about the local port.
inline constexpr std::string_view BUNDLED_INSTALL_TOOLTIP =
    "This package is part of the program: Install only switches it on here, nothing is downloaded.";

// The size is written out: an eighth row without raising it does not compile, while a missing row
// leaves a last card with empty texts. The first row is also what package_card falls back to, so
// reordering changes that as well as the window. Being inline, the table is one object for the
// whole program.
inline constexpr std::array<PackageCard, 7> PACKAGE_CARDS = {{
    {FeaturePackageId::CpuBoundaryIo, "CPU Boundary I/O", "Multi-TAP CPU I/O scan, local BSDL load and waveform capture.", {},
     "Package v{CPU_BUNDLED_PACKAGE_VERSION}  •  Bundled package (no network download)", "CPU_BUNDLED_PACKAGE_VERSION", "Open",
     BUNDLED_INSTALL_TOOLTIP, "CPU package install location is unavailable.",
     "CPU Boundary I/O v{CPU_BUNDLED_PACKAGE_VERSION} bundled package installed and enabled.", "CPU package install failed: {error}",
     "CPU Boundary I/O package removed.", "CPU package removal failed: {error}"},
    {FeaturePackageId::WaveformCompare, "Waveform Compare",
     "Load two waveforms top and bottom, browse each independently, and lock them together on a marker or label.", {},
     "Package v{WAVEFORM_COMPARE_BUNDLED_PACKAGE_VERSION}  •  Bundled package (no network download)",
     "WAVEFORM_COMPARE_BUNDLED_PACKAGE_VERSION", "Open", BUNDLED_INSTALL_TOOLTIP,
     "Waveform Compare package install location is unavailable.",
     "Waveform Compare v{WAVEFORM_COMPARE_BUNDLED_PACKAGE_VERSION} bundled package installed and opened.",
     "Waveform Compare package install failed: {error}", "Waveform Compare package removed.",
     "Waveform Compare package removal failed: {error}"},
    {FeaturePackageId::WaveformConverter, "Waveform Converter",
     "Convert .QM, .CSV and .VCD in every direction; preserve exact timestamps and 0/1/X/Z.", {},
     "Package v{WAVEFORM_CONVERTER_BUNDLED_PACKAGE_VERSION}  •  Bundled package (no network download)",
     "WAVEFORM_CONVERTER_BUNDLED_PACKAGE_VERSION", "Open", BUNDLED_INSTALL_TOOLTIP,
     "Waveform Converter package install location is unavailable.",
     "Waveform Converter v{WAVEFORM_CONVERTER_BUNDLED_PACKAGE_VERSION} bundled package installed and opened.",
     "Waveform Converter package install failed: {error}", "Waveform Converter package removed.",
     "Waveform Converter package removal failed: {error}"},
    {FeaturePackageId::TopjtagImport, "TopJTAG Project Import",
     "Open TopJTAG Probe projects (.topprobe): device, net names and the waveform signal list.",
     "Format compatibility only; nothing from TopJTAG is installed or run. Included with Vorn.",
     "Package v{version}  •  Bundled package (no network download)", "version", "Import .topprobe…", BUNDLED_INSTALL_TOOLTIP, {},
     "TopJTAG Project Import v{version} installed. Use File > Import TopJTAG Project….",
     "TopJTAG Project Import package install failed: {error}", "TopJTAG Project Import package removed; imported devices stay.",
     "TopJTAG Project Import package removal failed: {error}"},
    {FeaturePackageId::McuDebug, "MCU Debug",
     "Connect to a microcontroller through a debug probe (CMSIS-DAP, ST-Link, J-Link, FTDI) and read its core state and memory.",
     "The agent tools for MCU debug come with the Agent MCP package.",
     "Package v{version}  •  Bundled package (no network download)", "version", "Open the MCU tab", {}, {},
     "MCU Debug v{version} installed. Open the MCU tab.", "MCU Debug package install failed: {error}", "MCU Debug package removed.",
     "MCU Debug package removal failed: {error}"},
    {FeaturePackageId::CpuDebug, "CPU Debug",
     "Read an ARM processor's debug port through Quellmar's own JTAG cable. First target: the DE1-SoC HPS (Cortex-A9) through "
     "USB-Blaster II.",
     "Read-only in this version; its agent tools come with the Agent MCP package.",
     "Package v{version}  •  Bundled package (no network download)", "version", "Open the CPU Debug tab", {}, {},
     "CPU Debug v{version} installed. Open the CPU Debug tab.", "CPU Debug package install failed: {error}", "CPU Debug package removed.",
     "CPU Debug package removal failed: {error}"},
    {FeaturePackageId::AgentMcp, "Agent MCP",
     "Lets a local agent read logs, operate JTAG/Terminal and debug over an authenticated connection.", {},
     "Package v{AGENT_MCP_BUNDLED_PACKAGE_VERSION}  •  Bundled package (no network download)", "AGENT_MCP_BUNDLED_PACKAGE_VERSION", {},
     "The local 127.0.0.1 MCP port opens only after installing and closes immediately when removed.",
     "Agent MCP package install location is unavailable.", {}, "Agent MCP package install failed: {error}",
     "Agent MCP package removed; the local MCP port and the old access code are revoked.", "Agent MCP package removal failed: {error}"},
}};

// The reference points into the constant table, so it may be kept for as long as the program runs.
const PackageCard& package_card(FeaturePackageId id);
// Searches FEATURE_PACKAGES, a separate table from the cards. A package needs an entry in both:
// with a card alone, this would return the first package, and an install would write the record
// under that one's id and version.
const onboarding::FeaturePackage& feature_package(FeaturePackageId id);

}  // namespace qv::app
