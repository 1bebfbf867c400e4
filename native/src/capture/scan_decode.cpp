#include "capture/scan_decode.h"

#include <algorithm>

namespace qv::capture {
namespace {

std::optional<bool> read_cell(std::span<const std::uint8_t> bytes, std::uint32_t cell) {
    const std::size_t byte = cell / 8;
    if (byte >= bytes.size()) return std::nullopt;
    return ((bytes[byte] >> (cell % 8)) & 1u) != 0;
}

// The control's verdict: nothing when its cell lies outside, else whether the driver is off.
std::optional<bool> driver_disabled(std::span<const std::uint8_t> bytes, const CellControl& control) {
    const auto bit = read_cell(bytes, control.cell);
    if (!bit) return std::nullopt;
    return *bit == control.disable_value;
}

// The same rules as decode_level and decode_drive for a scan that holds every cell of the
// table: no cell can lie outside, so no verdict is ever "unknown" for that reason.
std::uint8_t level_inside(const PinDecodeEntry& entry, const std::uint8_t* bytes) {
    if (!entry.level_cell) return model::kLevelUnknown;
    const auto bit = [bytes](std::uint32_t cell) { return ((bytes[cell >> 3] >> (cell & 7)) & 1u) != 0; };
    if (entry.level_control && bit(entry.level_control->cell) == entry.level_control->disable_value)
        return model::kLevelZ;
    return bit(*entry.level_cell) ? model::kLevelHigh : model::kLevelLow;
}

std::uint8_t drive_inside(const PinDecodeEntry& entry, const std::uint8_t* bytes) {
    if (!entry.drive_cell) return model::kDriveNone;
    const auto bit = [bytes](std::uint32_t cell) { return ((bytes[cell >> 3] >> (cell & 7)) & 1u) != 0; };
    if (entry.drive_control && bit(entry.drive_control->cell) == entry.drive_control->disable_value)
        return model::kLevelZ;
    return bit(*entry.drive_cell) ? 1 : 0;
}

void span_cell(std::size_t& bytes, const std::optional<std::uint32_t>& cell) {
    if (cell) bytes = std::max<std::size_t>(bytes, std::size_t{*cell} / 8 + 1);
}

void span_control(std::size_t& bytes, const std::optional<CellControl>& control) {
    if (control) bytes = std::max<std::size_t>(bytes, std::size_t{control->cell} / 8 + 1);
}

bool control_ignored_for(const std::optional<std::string>& function) {
    return function && (*function == "input" || *function == "observe" || *function == "bidir");
}

}  // namespace

DecodeTable build_decode_table(const model::JtagDevice& device, std::span<const std::size_t> pins) {
    DecodeTable table;
    table.entries.reserve(pins.size());
    for (const std::size_t index : pins) {
        PinDecodeEntry entry;
        if (index < device.pins.size()) {
            const model::Pin& pin = device.pins[index];
            entry.level_cell = pin.bsr_cell;
            entry.drive_cell = pin.bsr_output_cell;
            if (pin.bsr_high_impedance) {
                const CellControl control{pin.bsr_high_impedance->control_cell, pin.bsr_high_impedance->disable_value};
                entry.drive_control = control;
                if (!control_ignored_for(pin.bsr_function)) entry.level_control = control;
            }
        }
        table.has_drives = table.has_drives || entry.drive_cell.has_value();
        std::size_t spanned = 0;
        span_cell(spanned, entry.level_cell);
        span_cell(spanned, entry.drive_cell);
        span_control(spanned, entry.level_control);
        span_control(spanned, entry.drive_control);
        table.bytes_spanned.push_back(spanned);
        table.entries.push_back(entry);
    }
    return table;
}

std::uint8_t decode_level(const PinDecodeEntry& entry, std::span<const std::uint8_t> dr_bytes) {
    if (!entry.level_cell) return model::kLevelUnknown;
    const auto bit = read_cell(dr_bytes, *entry.level_cell);
    if (!bit) return model::kLevelUnknown;
    if (entry.level_control) {
        const auto disabled = driver_disabled(dr_bytes, *entry.level_control);
        if (!disabled) return model::kLevelUnknown;
        if (*disabled) return model::kLevelZ;
    }
    return *bit ? model::kLevelHigh : model::kLevelLow;
}

std::uint8_t decode_drive(const PinDecodeEntry& entry, std::span<const std::uint8_t> dr_bytes) {
    if (!entry.drive_cell) return model::kDriveNone;
    if (entry.drive_control) {
        const auto disabled = driver_disabled(dr_bytes, *entry.drive_control);
        if (!disabled) return model::kDriveNone;
        if (*disabled) return model::kLevelZ;
    }
    const auto bit = read_cell(dr_bytes, *entry.drive_cell);
    if (!bit) return model::kDriveNone;
    return *bit ? 1 : 0;
}

std::vector<model::HistorySample> retain_and_decode_scans(std::vector<backends::ScanRecord>& records,
                                                   std::optional<std::uint64_t>& retention_last_us,
                                                   std::uint64_t interval_us, const DecodeTable& table) {
    const std::uint64_t interval = std::max<std::uint64_t>(interval_us, 1);
    std::vector<model::HistorySample> kept;
    for (backends::ScanRecord& record : records) {
        if (retention_last_us) {
            const std::uint64_t since = record.time_us > *retention_last_us ? record.time_us - *retention_last_us : 0;
            if (since < interval) {
                std::vector<std::uint8_t>().swap(record.dr_bytes);
                continue;
            }
        }
        retention_last_us = record.time_us;
        model::HistorySample sample;
        sample.index = record.scan_index;
        sample.time_us = record.time_us;
        const std::size_t n = table.entries.size();
        sample.levels.resize(n);
        if (table.has_drives) sample.drives.resize(n);
        const std::size_t held = record.dr_bytes.size();
        const std::uint8_t* bytes = record.dr_bytes.data();
        // A table built elsewhere may lack the spans: every entry is then read with checks.
        const bool spans = table.bytes_spanned.size() == n;
        for (std::size_t i = 0; i < n; ++i)
            sample.levels[i] = spans && held >= table.bytes_spanned[i] ? level_inside(table.entries[i], bytes)
                                                                      : decode_level(table.entries[i], record.dr_bytes);
        if (table.has_drives)
            for (std::size_t i = 0; i < n; ++i)
                sample.drives[i] = spans && held >= table.bytes_spanned[i] ? drive_inside(table.entries[i], bytes)
                                                                          : decode_drive(table.entries[i], record.dr_bytes);
        kept.push_back(std::move(sample));
    }
    return kept;
}

}  // namespace qv::capture