/*
 * Selects and orders the waveform rows as plain indices, then resolves them into records that
 * point at the pins and Buses. The records must be built from the same pin and Bus lists as the
 * indices, which are not range-checked here. The pointers stay valid as long as those lists are
 * neither moved nor resized.
 */
#include "waveform/rows.h"

#include "model/pin_lookup.h"

#include <algorithm>
#include <unordered_set>

namespace qv::waveform {

bool is_waveform_kind(model::PinDirection direction) {
    // Bit n stands for the direction with enum value n; 0x97 sets bits 0, 1, 2, 4 and 7, so
    // renumbering PinDirection means changing this mask.
    constexpr unsigned kWaveformKinds = 0x97;  // input, output, bidir, clock, z
    return (kWaveformKinds >> static_cast<unsigned>(direction)) & 1u;
}

WaveformRows build_waveform_rows(std::span<const model::Pin> pins, std::span<const model::BusGroup> buses) {
    WaveformRows rows;
    std::unordered_set<std::size_t> hidden;
    for (std::size_t b = 0; b < buses.size(); ++b) {
        if (buses[b].pins.size() < 2) continue;
        rows.bus_rows.push_back(b);
        if (!buses[b].collapse_member_rows) continue;
        // A Bus skipped above for its size hides nothing, so its lone pin keeps its own row.
        for (const auto& ref : buses[b].pins)
            if (auto pin = model::find_pin_index(ref, pins)) hidden.insert(*pin);
    }
    for (std::size_t i = 0; i < pins.size(); ++i)
        if (pins[i].visible && is_waveform_kind(pins[i].direction) && !hidden.contains(i)) rows.pin_rows.push_back(i);
    // Stability keeps equal display_order values in pin index order: orders 5, 1, 5 give pins 1,
    // 0, 2.
    std::stable_sort(rows.pin_rows.begin(), rows.pin_rows.end(),
                     [&](std::size_t a, std::size_t b) { return pins[a].display_order < pins[b].display_order; });
    return rows;
}

std::vector<WaveformBusRow> bus_row_records(const WaveformRows& rows, std::span<const model::Pin> pins,
                                            std::span<const model::BusGroup> buses) {
    std::vector<WaveformBusRow> records;
    records.reserve(rows.bus_rows.size());
    for (const std::size_t b : rows.bus_rows) {
        WaveformBusRow row{&buses[b], {}};
        row.members.reserve(buses[b].pins.size());
        // Unresolved references stay as empty entries so that later members keep their bit
        // positions.
        for (const auto& ref : buses[b].pins) row.members.push_back(model::find_pin_index(ref, pins));
        records.push_back(std::move(row));
    }
    return records;
}

std::vector<WaveformPinRow> pin_row_records(const WaveformRows& rows, std::span<const model::Pin> pins) {
    std::vector<WaveformPinRow> records;
    records.reserve(rows.pin_rows.size());
    for (const std::size_t p : rows.pin_rows) records.push_back({p, &pins[p]});
    return records;
}

std::optional<RowRef> row_at(const WaveformRows& rows, std::size_t r) {
    if (r < rows.bus_rows.size()) return RowRef{true, r};
    // With 2 Bus rows and 3 pin rows, r = 3 gives pin row 1 and r = 5 gives none.
    if (r < rows.total()) return RowRef{false, r - rows.bus_rows.size()};
    return std::nullopt;
}

std::string bus_row_label(const model::BusGroup& bus) {
    return bus.name + " [" + std::to_string(bus.msb_index) + ":" + std::to_string(bus.lsb_index) + "]";
}

}  // namespace qv::waveform
