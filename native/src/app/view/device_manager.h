#pragma once
// What the Device page shows: the Scan Chain button, the chain grid's roles and the device
// details rows with the BSDL / hardware check; and the bits the scan review names.

#include "app/view/top_toolbar.h"
#include "backends/chain_report.h"
#include "model/jtag_device.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::app::view {

// "Scan Chain" or "Scanning...", enabled with an adapter connected and nothing else busy.
ButtonFace scan_chain_button(bool adapter_connected, bool idcode_check_running, bool jtag_or_file_busy);

// The Role column (English, shown through translate); `index` counts from 0 in report order.
std::string_view chain_role(const backends::ChainScanReport& report, std::size_t index);

// The Device column: the name of the first loaded model whose IDCODE matches the device's (a
// BSDL imported after the scan names it), else the name the scan gave, else "Unknown" (English).
std::string chain_device_name(const backends::ChainDevice& device, std::span<const model::JtagDevice> models);

// The chain grid's IR length of a TAP: from a loaded model matching its IDCODE, else from the
// TAP's kind (ARM debug ports); nothing when the user must give it.
std::optional<std::uint32_t> chain_ir_length(const backends::ChainDevice& device, std::span<const model::JtagDevice> models);

// The user's IR lengths resized to the chain's `count` TAPs; `entered` (0: cleared) set at `index`.
void set_given_ir_length(std::vector<std::optional<std::uint32_t>>& given, std::size_t count, std::size_t index, int entered);

// The check of the selected model against the last chain scan, as the details grid shows it.
struct NotChecked {};
// A model without an IDCODE (the built-in benchmark device, a BSDL that lacks one): nothing to
// check the hardware against until the chip's own BSDL is imported.
struct NoIdcodeInModel {};
using DeviceCheck = std::variant<NotChecked, NoIdcodeInModel, std::string, backends::IdcodeComparison>;

// The check row's text for a model without an IDCODE (shown through translate).
inline constexpr std::string_view kNoIdcodeCheckText =
    "No IDCODE in this model: import the chip's BSDL to check it against the hardware.";

// The selected model against the last chain scan: NoIdcodeInModel for a model that gives none,
// else NotChecked until a scan has reported, then the comparison or the reason there is none.
DeviceCheck device_check(const model::JtagDevice& device, const std::optional<backends::ChainScanReport>& chain);

enum class DetailFont : std::uint8_t { Plain, Semibold, Monospace };
enum class DetailTone : std::uint8_t { Normal, Muted, Failure, Success };

// One row of the details grid; `label` is English (shown through translate unless it is
// "IDCODE" or "SAMPLE/PRELOAD"), `value` is final.
struct DetailRow {
    std::string_view label;
    std::string value;
    DetailFont font = DetailFont::Monospace;
    DetailTone tone = DetailTone::Normal;
    friend bool operator==(const DetailRow&, const DetailRow&) = default;
};

std::vector<DetailRow> device_detail_rows(bool chinese, const model::JtagDevice& device, const DeviceCheck& check);

// The SAMPLE value in binary, `ir_length` digits wide (1 at least, 64 at most), no prefix.
std::string instruction_bits(std::uint64_t value, std::uint32_t ir_length);

}  // namespace qv::app::view
