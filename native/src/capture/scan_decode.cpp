/*
 * Picks which captured scans to keep and turns each kept one into a sample of level and drive
 * codes. A table built from the device says which register cells each listed pin reads. For a
 * batch, one pass counts the kept records and a second decodes them in order, comparing each scan
 * with the one kept before it so that only pins on changed cells are read again. An index from
 * cell to table entries makes that possible, and the same list of entries can be passed on as the
 * batch's changes.
 */
#include "capture/scan_decode.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace qv::capture {
namespace {

// Cells are numbered from the lowest bit of the first byte: cell 10 is bit 2 of byte 1. A cell
// past the end gives nothing, which callers must tell apart from a 0 bit.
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
    // The control is tested before the level cell counts, so a disabled driver reads as Z whatever
    // the level bit holds.
    if (entry.level_control && bit(entry.level_control->cell) == entry.level_control->disable_value)
        return model::kLevelZ;
    return bit(*entry.level_cell) ? model::kLevelHigh : model::kLevelLow;
}

std::uint8_t drive_inside(const PinDecodeEntry& entry, const std::uint8_t* bytes) {
    if (!entry.drive_cell) return model::kDriveNone;
    const auto bit = [bytes](std::uint32_t cell) { return ((bytes[cell >> 3] >> (cell & 7)) & 1u) != 0; };
    // Drive codes share the Z code with levels; otherwise the drive is the plain bit, 0 or 1.
    if (entry.drive_control && bit(entry.drive_control->cell) == entry.drive_control->disable_value)
        return model::kLevelZ;
    return bit(*entry.drive_cell) ? 1 : 0;
}

void span_cell(std::size_t& bytes, const std::optional<std::uint32_t>& cell) {
    // Cell 17 lies in byte 2, so a scan needs 17 / 8 + 1 = 3 bytes to hold it. An absent cell asks
    // for nothing.
    if (cell) bytes = std::max<std::size_t>(bytes, std::size_t{*cell} / 8 + 1);
}

void span_control(std::size_t& bytes, const std::optional<CellControl>& control) {
    if (control) bytes = std::max<std::size_t>(bytes, std::size_t{control->cell} / 8 + 1);
}

// For these functions the level is read without regard to the driver control; the control still
// applies to the drive. A pin with no function given returns false and keeps its control for both.
bool control_ignored_for(const std::optional<std::string>& function) {
    return function && (*function == "input" || *function == "observe" || *function == "bidir");
}

}  // namespace

DecodeTable build_decode_table(const model::JtagDevice& device, std::span<const std::size_t> pins) {
    DecodeTable table;
    table.entries.reserve(pins.size());
    for (const std::size_t index : pins) {
        PinDecodeEntry entry;
        // An index past the device's pins still adds an empty entry with a span of 0, so entries
        // and bytes_spanned stay parallel to `pins`.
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
        // The largest need among the entry's cells decides: cells 3 and 20 give 3 bytes, since 20
        // / 8 + 1 = 3.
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
        // A control cell outside the scan leaves open whether the pin was driven, so the level is
        // unknown even though its own bit could be read.
        if (!disabled) return model::kLevelUnknown;
        if (*disabled) return model::kLevelZ;
    }
    return *bit ? model::kLevelHigh : model::kLevelLow;
}

std::uint8_t decode_drive(const PinDecodeEntry& entry, std::span<const std::uint8_t> dr_bytes) {
    if (!entry.drive_cell) return model::kDriveNone;
    if (entry.drive_control) {
        const auto disabled = driver_disabled(dr_bytes, *entry.drive_control);
        // Here a missing control cell gives no drive code, as a missing drive cell does below;
        // drives have no separate unknown.
        if (!disabled) return model::kDriveNone;
        if (*disabled) return model::kLevelZ;
    }
    const auto bit = read_cell(dr_bytes, *entry.drive_cell);
    if (!bit) return model::kDriveNone;
    return *bit ? 1 : 0;
}

namespace {

// Which entries read each register cell, so that the bits where a scan differs from the last
// decoded one name the only pins whose states can differ. Cells at or past `cells` are never
// compared (no scan of the run holds them).
struct CellReaders {
    std::size_t cells = 0;
    std::vector<std::uint32_t> first;  // per cell, where its readers start in `entries`; cells + 1 long
    std::vector<std::uint32_t> entries;
};

template <typename Visit>
void for_each_cell(const PinDecodeEntry& entry, Visit&& visit) {
    if (entry.level_cell) visit(*entry.level_cell);
    if (entry.level_control) visit(entry.level_control->cell);
    if (entry.drive_cell) visit(*entry.drive_cell);
    if (entry.drive_control) visit(entry.drive_control->cell);
}

CellReaders cell_readers(const DecodeTable& table, std::size_t held_bytes) {
    CellReaders readers;
    // Sized by the longest kept scan, so each cell that a comparison can reach has a slot.
    readers.cells = held_bytes * 8;
    readers.first.assign(readers.cells + 1, 0);
    for (const PinDecodeEntry& entry : table.entries)
        for_each_cell(entry, [&](std::uint32_t cell) {
            // Counts go one slot late so that the running sum turns them into starts: readers per
            // cell of 2, 0, 1 are stored as 0, 2, 0, 1 and become 0, 2, 2, 3. Cell 2's readers are
            // then entries 2 up to 3.
            if (cell < readers.cells) ++readers.first[cell + 1];
        });
    for (std::size_t c = 0; c < readers.cells; ++c) readers.first[c + 1] += readers.first[c];
    readers.entries.resize(readers.first.back());
    // A write position per cell, kept apart from `first`, which must go on holding the starts.
    std::vector<std::uint32_t> next(readers.first.begin(), readers.first.end() - 1);
    for (std::size_t i = 0; i < table.entries.size(); ++i)
        for_each_cell(table.entries[i], [&](std::uint32_t cell) {
            // An entry that uses one cell for two roles is listed twice under it; the marks in
            // RunDecoder drop the repeat.
            if (cell < readers.cells) readers.entries[next[cell]++] = static_cast<std::uint32_t>(i);
        });
    return readers;
}

// Decodes scans one after another, re-reading only the pins on changed bits when a scan has
// the length of the one decoded before it; between two scans most cells keep their value.
class RunDecoder {
public:
    // The table is held by reference and must outlive the decoder. n_ is declared ahead of spans_
    // and marks_ because their initialisers use it.
    RunDecoder(const DecodeTable& table, std::size_t held_bytes)
        : table_(table), n_(table.entries.size()), spans_(table.bytes_spanned.size() == n_),
          readers_(cell_readers(table, held_bytes)), marks_(n_, 0) {
        // An entry is listed at most once per scan, so n_ places are enough and the list does not
        // grow during decoding.
        changed_.reserve(n_);
    }

    // Decodes `bytes` into `out`, from `previous` (the sample decoded from `previous_bytes`)
    // where only a few cells differ. Returns the only entries that can differ from `previous`,
    // or none when every entry was decoded afresh.
    std::optional<std::span<const std::uint32_t>> decode(std::span<const std::uint8_t> bytes, model::HistorySample& out,
                                                         const model::HistorySample* previous,
                                                         std::span<const std::uint8_t> previous_bytes) {
        // collect_changed fills changed_ as it answers, so it runs last, once there is a previous
        // scan of equal length to compare with.
        if (previous && bytes.size() == previous_bytes.size() && collect_changed(previous_bytes, bytes)) {
            // Starts from the previous codes, then overwrites just the listed entries; the rest
            // read cells whose bits did not change.
            model::copy_pin_codes(out.levels, previous->levels);
            if (table_.has_drives) model::copy_pin_codes(out.drives, previous->drives);
            for (const std::uint32_t i : changed_) decode_entry(i, bytes, out);
            // The span points into changed_, so it holds only until the next decode call.
            return std::span<const std::uint32_t>(changed_);
        }
        // Reached for the first scan, a change of length, or too many changes. Each entry is
        // written below, so old codes in a reused sample do not survive.
        out.levels.resize(n_);
        if (table_.has_drives) out.drives.resize(n_);
        for (std::size_t i = 0; i < n_; ++i) decode_entry(i, bytes, out);
        return std::nullopt;
    }

private:
    const DecodeTable& table_;
    const std::size_t n_;
    const bool spans_;  // a table built elsewhere may lack the spans: every entry is then read with checks
    const CellReaders readers_;
    std::vector<std::uint32_t> changed_;
    std::vector<std::uint32_t> marks_;  // per entry, the generation that last listed it in changed_
    std::uint32_t generation_ = 0;

    void decode_entry(std::size_t i, std::span<const std::uint8_t> bytes, model::HistorySample& out) const {
        const PinDecodeEntry& entry = table_.entries[i];
        // Decided per entry: in a scan too short for the whole table, entries whose cells all fit
        // still take the unchecked path.
        const bool inside = spans_ && bytes.size() >= table_.bytes_spanned[i];
        out.levels[i] = inside ? level_inside(entry, bytes.data()) : decode_level(entry, bytes);
        if (table_.has_drives) out.drives[i] = inside ? drive_inside(entry, bytes.data()) : decode_drive(entry, bytes);
    }

    void note_changed_cell(std::size_t cell) {
        if (cell >= readers_.cells) return;
        for (std::uint32_t k = readers_.first[cell]; k < readers_.first[cell + 1]; ++k) {
            const std::uint32_t entry = readers_.entries[k];
            // An entry already listed for this scan is skipped, so a pin whose level and control
            // cells both changed is decoded once.
            if (marks_[entry] == generation_) continue;
            marks_[entry] = generation_;
            changed_.push_back(entry);
        }
    }

    void note_changed_bits(std::size_t first_cell, std::uint64_t bits) {
        while (bits) {
            // Visits the set bits from lowest to highest: bits 10100 with first_cell 64 name cells
            // 66 and 68. The next line clears the bit just handled.
            note_changed_cell(first_cell + static_cast<std::size_t>(std::countr_zero(bits)));
            bits &= bits - 1;
        }
    }

    // Lists the entries reading a cell that differs from the previous scan; false when so many
    // differ that decoding every entry costs less.
    bool collect_changed(std::span<const std::uint8_t> before, std::span<const std::uint8_t> bytes) {
        changed_.clear();
        // Raising the generation unmarks each entry without touching marks_. When the counter
        // wraps to 0, marks left from earlier rounds could match again, so they are cleared and
        // counting restarts at 1; 0 stays the value for never listed.
        if (++generation_ == 0) {
            std::fill(marks_.begin(), marks_.end(), 0);
            generation_ = 1;
        }
        // With 10 entries the limit is 5 and the sixth listed entry gives up. With a single entry
        // the limit is 0, so a change to it leads to a full decode.
        const std::size_t limit = n_ / 2;
        const std::uint8_t* a = before.data();
        const std::uint8_t* b = bytes.data();
        const std::size_t size = bytes.size();
        std::size_t i = 0;
        // Bit k of the loaded word is cell i * 8 + k only when the first byte is the lowest one.
        // On other platforms the byte loop below does all the work.
        if constexpr (std::endian::native == std::endian::little) {
            for (; i + 8 <= size; i += 8) {
                // memcpy is used because the scan bytes need not be aligned for a 64-bit read.
                std::uint64_t wa, wb;
                std::memcpy(&wa, a + i, 8);
                std::memcpy(&wb, b + i, 8);
                if (wa == wb) continue;
                note_changed_bits(i * 8, wa ^ wb);
                if (changed_.size() > limit) return false;
            }
        }
        // Handles the bytes left after the last full word: a 13-byte scan has one word and then
        // bytes 8 to 12.
        for (; i < size; ++i) {
            if (a[i] == b[i]) continue;
            note_changed_bits(i * 8, static_cast<std::uint8_t>(a[i] ^ b[i]));
            if (changed_.size() > limit) return false;
        }
        return true;
    }
};

}  // namespace

namespace {

void retain_and_decode(std::vector<backends::ScanRecord>& records, std::optional<std::uint64_t>& retention_last_us,
                       std::uint64_t interval_us, const DecodeTable& table, std::vector<model::HistorySample>& kept,
                       std::vector<model::HistorySample>& spares, SampleChanges* changes) {
    if (changes) changes->clear();
    // An interval of 0 is raised to 1, so two records with the same time are not both kept.
    const std::uint64_t interval = std::max<std::uint64_t>(interval_us, 1);
    const auto retained = [interval](const std::optional<std::uint64_t>& last, std::uint64_t time_us) {
        if (!last) return true;
        // A time at or before the last kept one counts as no time passed, which avoids unsigned
        // wrap. With interval 100 and last 1000, records at 900 and 1099 are dropped and 1100 is
        // kept.
        const std::uint64_t since = time_us > *last ? time_us - *last : 0;
        return since >= interval;
    };
    // A first pass only counts, so the samples are placed once.
    std::size_t count = 0, held_bytes = 0;
    // The count works on a copy, so the second pass starts from the same reference and picks the
    // same records.
    std::optional<std::uint64_t> last = retention_last_us;
    for (const backends::ScanRecord& record : records) {
        if (!retained(last, record.time_us)) continue;
        last = record.time_us;
        ++count;
        held_bytes = std::max(held_bytes, record.dr_bytes.size());
    }
    kept.clear();
    kept.reserve(count);
    RunDecoder decoder(table, held_bytes);
    const backends::ScanRecord* previous = nullptr;
    for (backends::ScanRecord& record : records) {
        if (!retained(retention_last_us, record.time_us)) {
            // Frees the storage of a dropped scan at once; clear() would keep the capacity. Kept
            // records hold on to their bytes, since the next kept scan is compared with them.
            std::vector<std::uint8_t>().swap(record.dr_bytes);
            continue;
        }
        // Written back to the caller, so the interval carries on across batches.
        retention_last_us = record.time_us;
        if (spares.empty()) {
            // A capture keeps its samples in order and lets them go in order: the pool suits them.
            model::HistorySample& fresh = kept.emplace_back();
            fresh.levels = model::pooled_pin_codes();
            fresh.drives = model::pooled_pin_codes();
        } else {
            kept.push_back(std::move(spares.back()));
            spares.pop_back();
            // Without output cells the decode leaves drives alone, so codes from the sample's
            // former use would remain. Levels need no clearing because each decode overwrites
            // them.
            kept.back().drives.clear();
        }
        model::HistorySample& sample = kept.back();
        sample.index = record.scan_index;
        sample.time_us = record.time_us;
        // Taken after the new sample is in place, because adding to `kept` could otherwise move
        // what it points to. The first kept scan of a batch has none, so it is decoded in full.
        const model::HistorySample* before = previous ? &kept[kept.size() - 2] : nullptr;
        const auto differing =
            decoder.decode(record.dr_bytes, sample, before,
                           previous ? std::span<const std::uint8_t>(previous->dr_bytes) : std::span<const std::uint8_t>());
        if (changes) {
            // An empty list is not the same as none: a scan equal to the previous one is recorded
            // as known with no indices, while a full decode is recorded as unknown.
            if (differing)
                changes->add(*differing, sample.levels, sample.drives);
            else
                changes->add_unknown();
        }
        previous = &record;
    }
}

}  // namespace

void retain_and_decode_scans(std::vector<backends::ScanRecord>& records, std::optional<std::uint64_t>& retention_last_us,
                             std::uint64_t interval_us, const DecodeTable& table, std::vector<model::HistorySample>& kept,
                             std::vector<model::HistorySample>& spares) {
    retain_and_decode(records, retention_last_us, interval_us, table, kept, spares, nullptr);
}

void retain_and_decode_scans(std::vector<backends::ScanRecord>& records, std::optional<std::uint64_t>& retention_last_us,
                             std::uint64_t interval_us, const DecodeTable& table, std::vector<model::HistorySample>& kept,
                             std::vector<model::HistorySample>& spares, SampleChanges& changes) {
    retain_and_decode(records, retention_last_us, interval_us, table, kept, spares, &changes);
}

std::vector<model::HistorySample> retain_and_decode_scans(std::vector<backends::ScanRecord>& records,
                                                   std::optional<std::uint64_t>& retention_last_us,
                                                   std::uint64_t interval_us, const DecodeTable& table) {
    // With no spares, each sample here is a new one with pooled storage.
    std::vector<model::HistorySample> kept, spares;
    retain_and_decode_scans(records, retention_last_us, interval_us, table, kept, spares);
    return kept;
}

}  // namespace qv::capture
