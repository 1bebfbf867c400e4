#pragma once
// Turning captured boundary registers into pin levels: the per-pin decode table, the
// retention rule (one kept scan per sample interval) and the decode of a kept scan.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/jtag_device.h"
#include "model/history_sample.h"
#include "backends/scan_batch.h"
#include "capture/sample_changes.h"

namespace qv::capture {

struct CellControl {
    std::uint32_t cell = 0;
    bool disable_value = false;
};

// How one pin is read from a scan.
struct PinDecodeEntry {
    std::optional<std::uint32_t> level_cell;
    std::optional<CellControl> level_control;  // none for input, observe and bidir cells
    std::optional<std::uint32_t> drive_cell;
    std::optional<CellControl> drive_control;
};

struct DecodeTable {
    std::vector<PinDecodeEntry> entries;  // one per listed pin, in list order
    bool has_drives = false;              // some entry has an output cell
    // Per entry, the bytes a scan must hold for all of its cells to lie inside; such an entry
    // is decoded without a bounds check per cell.
    std::vector<std::size_t> bytes_spanned;
};

// Entries for `pins` (indices into the device's pins; an index past the end reads as
// a pin without cells).
DecodeTable build_decode_table(const model::JtagDevice& device, std::span<const std::size_t> pins);

std::uint8_t decode_level(const PinDecodeEntry& entry, std::span<const std::uint8_t> dr_bytes);
std::uint8_t decode_drive(const PinDecodeEntry& entry, std::span<const std::uint8_t> dr_bytes);

// Keeps the first record and every record at least `interval_us` (at least 1) after the
// last kept one; dropped records neither move the reference nor get decoded. Kept
// records become samples with their raw time and scan index.
std::vector<model::HistorySample> retain_and_decode_scans(std::vector<backends::ScanRecord>& records,
                                                   std::optional<std::uint64_t>& retention_last_us,
                                                   std::uint64_t interval_us, const DecodeTable& table);
// The same into `kept` (emptied first), decoding into samples taken from the back of `spares`
// (whose level and drive storage is reused) before making new ones.
void retain_and_decode_scans(std::vector<backends::ScanRecord>& records, std::optional<std::uint64_t>& retention_last_us,
                             std::uint64_t interval_us, const DecodeTable& table, std::vector<model::HistorySample>& kept,
                             std::vector<model::HistorySample>& spares);
// The same, noting in `changes` (emptied first) what the decode found differing between each
// kept sample and the one before it, for the store.
void retain_and_decode_scans(std::vector<backends::ScanRecord>& records, std::optional<std::uint64_t>& retention_last_us,
                             std::uint64_t interval_us, const DecodeTable& table, std::vector<model::HistorySample>& kept,
                             std::vector<model::HistorySample>& spares, SampleChanges& changes);

}  // namespace qv::capture