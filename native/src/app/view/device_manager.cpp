/*
 * Supplies the device manager's texts and states: the scan button, the role, name and instruction
 * length of each device on the chain, and the detail rows of a loaded model. Identity questions go
 * to the backend's IDCODE comparison, which the chain lookups run against each model in turn. The
 * check result is computed separately and passed into the detail rows, where it becomes a value
 * and a tone. The only data changed here is the caller's list of entered instruction lengths.
 */
#include "app/view/device_manager.h"

#include "backends/device_identity.h"
#include "backends/tap_chain/known_taps.h"

#include <algorithm>
#include "i18n/translate.h"

namespace qv::app::view {

// Other JTAG or file work disables the button but keeps its normal label; only the IDCODE check
// changes the text.
ButtonFace scan_chain_button(bool adapter_connected, bool idcode_check_running, bool jtag_or_file_busy) {
    ButtonFace face;
    face.label = idcode_check_running ? "Scanning..." : "Scan Chain";
    face.enabled = adapter_connected && !jtag_or_file_busy && !idcode_check_running;
    return face;
}

// The HPS test comes first, so such a TAP keeps that role even if the report names it as the
// capture target.
std::string_view chain_role(const backends::ChainScanReport& report, std::size_t index) {
    if (index < report.devices.size() && report.devices[index].is_hps) return "ARM HPS TAP (ID/BYPASS only)";
    if (report.capture_target && *report.capture_target == index) return "FPGA capture target";
    return "JTAG device";
}

DeviceCheck device_check(const model::JtagDevice& device, const std::optional<backends::ChainScanReport>& chain) {
    // A model with IDCODE patterns but no single IDCODE can still be compared. This test precedes
    // the chain test, so a model with neither gets the same answer before and after a scan.
    if (!device.idcode && device.idcode_patterns.empty()) return NoIdcodeInModel{};
    if (!chain) return NotChecked{};
    auto compared = backends::check_capture_target_in_chain(device, *chain);
    // A comparison that could not be made is returned as its error text, distinct from one that
    // was made and did not match.
    if (!compared.ok()) return compared.error();
    return compared.value();
}

// The first matching model wins, so list order decides between models that fit the same IDCODE. A
// failed comparison counts as no match and the search goes on.
std::string chain_device_name(const backends::ChainDevice& device, std::span<const model::JtagDevice> models) {
    for (const model::JtagDevice& model : models) {
        const auto compared = backends::compare_identity_with_idcode(backends::device_identity(model), device.idcode);
        if (compared && compared.value().matches) return model.name;
    }
    return device.name.empty() ? "Unknown" : device.name;
}

std::optional<std::uint32_t> chain_ir_length(const backends::ChainDevice& device, std::span<const model::JtagDevice> models) {
    for (const model::JtagDevice& model : models) {
        // Length 0 means the model has none to offer; skipping it lets a later model or the known
        // TAP table answer.
        if (model.ir_length == 0) continue;
        const auto compared = backends::compare_identity_with_idcode(backends::device_identity(model), device.idcode);
        if (compared && compared.value().matches) return model.ir_length;
    }
    // The table is consulted only after the models, so a loaded model's length takes precedence
    // over the built-in one.
    if (const auto value = backends::parse_full_idcode_hex(device.idcode))
        if (const auto* kind = backends::tap_chain::known_tap_kind(*value)) return kind->ir_length;
    return std::nullopt;
}

void set_given_ir_length(std::vector<std::optional<std::uint32_t>>& given, std::size_t count, std::size_t index, int entered) {
    // A changed device count discards all entered lengths, since they belong to positions in the
    // old chain. Doing this before the index test makes the list exactly count long, so the writes
    // below stay in range.
    if (given.size() != count) given.assign(count, std::nullopt);
    if (index >= count) return;
    // Zero or less clears the entry, and larger values stop at 64: entering 100 stores 64.
    if (entered <= 0) given[index].reset();
    else given[index] = static_cast<std::uint32_t>(std::min(entered, 64));
}

namespace {

std::string bits_text(bool chinese, std::uint32_t count) {
    return i18n::translate_fill(chinese, "{count} bits", {{"count", count}});
}

DetailRow check_row(bool chinese, const DeviceCheck& check) {
    // The muted tone set here stays for the two cases where no comparison took place.
    DetailRow row{"BSDL / hardware check", {}, DetailFont::Plain, DetailTone::Muted};
    if (std::holds_alternative<NotChecked>(check)) {
        row.value = std::string(i18n::translate(chinese, "Not checked; Start Scan will check first"));
    } else if (std::holds_alternative<NoIdcodeInModel>(check)) {
        row.value = std::string(i18n::translate(chinese, kNoIdcodeCheckText));
    } else if (const auto* message = std::get_if<std::string>(&check)) {
        row.value = *message;
        row.tone = DetailTone::Failure;
    } else {
        // Only the comparison is left at this point. Another alternative added to the variant
        // would need its own branch above, or std::get would throw.
        const auto& c = std::get<backends::IdcodeComparison>(check);
        if (c.matches) {
            row.value = i18n::translate_fill(chinese, "MATCH ({actual})", {{"actual", c.actual}});
            row.tone = DetailTone::Success;
        } else {
            row.value = i18n::translate_fill(chinese, "MISMATCH (expected {expected} / {mask}, actual {actual})",
                                             {{"expected", c.expected}, {"mask", c.mask}, {"actual", c.actual}});
            row.tone = DetailTone::Failure;
        }
    }
    return row;
}

}  // namespace

std::vector<DetailRow> device_detail_rows(bool chinese, const model::JtagDevice& device, const DeviceCheck& check) {
    const std::string not_loaded(i18n::translate(chinese, "Not loaded"));
    std::vector<DetailRow> rows;
    rows.push_back({"Device", device.name, DetailFont::Semibold});
    rows.push_back({"Manufacturer", device.manufacturer, DetailFont::Plain});
    rows.push_back({"Part number", device.part_number});
    rows.push_back({"Instruction register", bits_text(chinese, device.ir_length)});
    rows.push_back({"Boundary register", device.bsr_length ? bits_text(chinese, *device.bsr_length)
                                                           : std::string(i18n::translate(chinese, "Not available"))});
    rows.push_back({"Pins", std::to_string(device.pins.size())});
    rows.push_back({"IDCODE", device.idcode.value_or(not_loaded)});
    // Three cases: the model's own mask, all ones for an IDCODE without a mask because every bit
    // then counts, and the placeholder when there is no IDCODE either.
    rows.push_back({"IDCODE mask", device.idcode_mask ? *device.idcode_mask : device.idcode ? "0xFFFFFFFF" : not_loaded});
    rows.push_back(check_row(chinese, check));
    rows.push_back({"SAMPLE/PRELOAD", device.sample_instruction ? device.sample_instruction->opcode : not_loaded});
    return rows;
}

// Writes the value with its highest bit first, padded to the register's width: value 5 with length
// 4 gives 0101. Length 0 still yields one digit.
std::string instruction_bits(std::uint64_t value, std::uint32_t ir_length) {
    const std::uint32_t width = ir_length == 0 ? 1 : std::min<std::uint32_t>(ir_length, 64);
    // Shifting a 64-bit value by 64 is undefined in C++, so full width skips the mask. At width 4,
    // 0x15 is cut to 5.
    if (width < 64) value &= (std::uint64_t{1} << width) - 1;
    std::string bits(width, '0');
    for (std::uint32_t i = 0; i < width; ++i)
        if ((value >> i) & 1) bits[width - 1 - i] = '1';
    return bits;
}

}  // namespace qv::app::view
