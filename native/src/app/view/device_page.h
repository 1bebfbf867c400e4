#pragma once
// What the Device page says below the device details: the interface status line, whether the
// developer check of the qm_io_demo design is shown and what it reports, and the rows of the
// waveform validation grid. Texts are final (translated where the page translates them).

#include "analysis/validation/proof_checks.h"
#include "backends/adapter_descriptor.h"
#include "backends/chain_report.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app::view {

// English headings and notes of the page, shown through translate.
inline constexpr std::string_view INTERFACE_STATUS_HEADING = "Interface status";
inline constexpr std::string_view PHYSICAL_CHAIN_HEADING = "Physical JTAG chain";
inline constexpr std::string_view NO_CHAIN_RESULT = "No physical chain scan result";
inline constexpr std::string_view DE1_SOC_DETECTED = "DE1-SoC / DE-SoC ARM HPS engineering target detected";
inline constexpr std::string_view DE1_SOC_HPS_NOTE =
    "HPS TAP is IDCODE/BYPASS-only; boundary-scan capture remains on the Cyclone V FPGA TAP.";
inline constexpr std::string_view WAVEFORM_VALIDATION_HEADING = "Waveform validation";
inline constexpr std::string_view NO_VALIDATION_HINT = "Run Validate after capturing or loading a waveform";

// The Device page's chooser of an FTDI board's OpenOCD interface file: shown while the selected
// adapter is such a board and nothing is connected; its closed text is the chosen file or
// CHOOSE_INTERFACE_FILE (English, translated there).
inline constexpr std::string_view INTERFACE_FILE_LABEL = "OpenOCD interface file";
inline constexpr std::string_view CHOOSE_INTERFACE_FILE = "Choose the board's interface file";
std::optional<std::string> interface_file_chooser(const std::vector<backends::AdapterDescriptor>& adapters,
                                                  std::optional<std::size_t> selected, bool connected);

inline constexpr const char* DEVELOPER_TOOLS_VARIABLE = "QUELLMAR_DEVELOPER_TOOLS";
inline constexpr std::string_view IO_DEMO_HEADING = "qm_io_demo \xE2\x80\x94 USB-Blaster JTAG trend verification";
inline constexpr std::string_view IO_DEMO_INSTRUCTIONS =
    "First program the requested GPIO/I2C/SPI/SGPIO RTL into Flash and confirm a cold boot. Import its "
    "post-configuration BSDL and QSF, capture at least 10 seconds using SAMPLE, then stop and check the latest "
    "scan. No FTDI, EXTEST, high-speed protocol, pad-impedance or Flash-boot proof is inferred from this analysis.";
inline constexpr std::string_view IO_DEMO_CHECK_BUTTON = "Check latest qm_io_demo JTAG capture";
inline constexpr std::string_view IO_DEMO_SNAPSHOT_TITLE =
    "Last analysis snapshot (historical; rerun after changing the model or capture):";
inline constexpr std::string_view IO_DEMO_CHECKS_SECTION = "GPIO / trend checks";

// "No adapter connected", or "{adapter} / {kind} / TCK {clock}": the adapter's name with its
// serial in brackets, the kind's name, and `tck_mhz` (three decimals) with " MHz" when the link
// clocks itself, else the vendor tool that clocks it.
std::string interface_status_line(bool chinese, const std::optional<backends::AdapterDescriptor>& adapter,
                                  const std::optional<std::string>& tck_mhz);

// The DE1-SoC note under the chain's cable line: the chain is the board's HPS and FPGA pair.
bool de1_soc_note_shown(const backends::ChainScanReport& chain);

// The developer section shows only for a variable whose value is UTF-8 and, trimmed of white
// space, exactly "1". `value` is nothing when the variable is not set.
bool developer_tools_enabled(const std::optional<std::string>& value);

// The check reads the capture store, so it waits for the capture and the CPU jobs to end.
bool io_demo_check_enabled(bool scan_running, bool cpu_busy);

// analysis.status of an analysis document, or "INCONCLUSIVE" when it has none as text.
std::string io_demo_status(const nlohmann::json& document);
// The activity-log line of a check (not translated).
std::string io_demo_check_log_line(std::string_view status);
// "{status}; samples {sample_count}; span {span_us} us; hardware acceptance NOT PROVEN", the two
// numbers in their JSON text ("null" when missing).
std::string io_demo_snapshot_line(bool chinese, const nlohmann::json& document);

enum class ValidationTone : std::uint8_t { Normal, Passed, NotPassed };

struct ValidationGridRow {
    std::string caption;
    std::string value;
    ValidationTone tone = ValidationTone::Normal;
    friend bool operator==(const ValidationGridRow&, const ValidationGridRow&) = default;
};

// Samples / signals, Average / max interval, Activity, UI proof gate.
std::vector<ValidationGridRow> waveform_validation_rows(bool chinese, const analysis::validation::WaveformValidation& result);

}  // namespace qv::app::view
