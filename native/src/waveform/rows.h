#pragma once
// Which Buses and pins of a device become waveform rows, and in which order. Rebuilt every
// frame from the pin list and the Bus definitions; Bus rows come first on screen.

#include "model/bus_group.h"
#include "model/jtag_device.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace qv::waveform {

struct WaveformRows {
    std::vector<std::size_t> bus_rows;  // indices into the Bus definitions, in their order
    std::vector<std::size_t> pin_rows;  // device pin indices, in display order

    std::size_t total() const { return bus_rows.size() + pin_rows.size(); }
};

// Input, output, bidir, clock and z pins can have a row; power, nc and gnd never do.
bool is_waveform_kind(model::PinDirection direction);

// Buses of two members or more; visible waveform-kind pins that no collapsed Bus row holds,
// by display_order then pin index.
WaveformRows build_waveform_rows(std::span<const model::Pin> pins, std::span<const model::BusGroup> buses);

struct WaveformBusRow {
    const model::BusGroup* bus = nullptr;
    // One entry per member reference, most significant first; none where it names no pin.
    std::vector<std::optional<std::size_t>> members;
};

struct WaveformPinRow {
    std::size_t pin_index = 0;
    const model::Pin* pin = nullptr;
};

// The records handed to the painter, the panel and the lanes; they point into pins and buses.
std::vector<WaveformBusRow> bus_row_records(const WaveformRows& rows, std::span<const model::Pin> pins,
                                            std::span<const model::BusGroup> buses);
std::vector<WaveformPinRow> pin_row_records(const WaveformRows& rows, std::span<const model::Pin> pins);

// Row number r names Bus row r below the number of Bus rows, else pin row r − Bus rows.
struct RowRef {
    bool is_bus = false;
    std::size_t index = 0;  // into bus_rows or pin_rows
};
std::optional<RowRef> row_at(const WaveformRows& rows, std::size_t row_number);

// "DATA [7:0]": the label of a Bus row in the lanes and the tooltip.
std::string bus_row_label(const model::BusGroup& bus);

}  // namespace qv::waveform
