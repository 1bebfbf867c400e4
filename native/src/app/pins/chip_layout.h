#pragma once
// What the Chip page draws for a device's package, derived afresh each frame from the pins:
// the counts of the summary, and either a ball map (rows in rank order, columns ascending, a
// hashed lookup from ball to pin) or, when the numbers are no consistent ball grid, a pin table.

#include "model/jtag_device.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv::app {

struct ChipCounts {
    std::uint64_t pins = 0;
    std::uint64_t io = 0;              // every pin but power, nc and gnd
    std::uint64_t boundary_cells = 0;  // pins with a boundary cell, of any role
};
ChipCounts chip_counts(std::span<const model::Pin> pins);

enum class PackageView : std::uint8_t { BallMap, PinTable };

struct ChipLayout {
    PackageView view = PackageView::PinTable;
    std::vector<std::string> rows;        // distinct row labels by rank
    std::vector<std::uint32_t> columns;   // distinct column numbers, ascending
    std::size_t parsed_balls = 0;         // pins whose number is a ball, duplicates counted

    // The pin at (rows[row], column); the later pin wins where two share a ball.
    std::optional<std::size_t> pin_at(std::size_t row, std::uint32_t column) const;

    std::unordered_map<std::uint64_t, std::size_t> balls;  // key: row index << 32 | column
};

// The map when some pin is a ball and at least floor(3n/4) pin numbers are balls; else the table.
ChipLayout chip_layout(std::span<const model::Pin> pins);

}  // namespace qv::app
