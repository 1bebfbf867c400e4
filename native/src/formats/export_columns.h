#pragma once
// The columns of a CSV or VCD export: one per visible signal pin, plus a driver column
// ("<label>_out") for a pin whose samples carry driver data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/history_sample.h"
#include "model/jtag_device.h"

namespace qv::formats {

struct ExportColumn {
    enum class Kind { Level, Driver };
    Kind kind = Kind::Level;
    std::size_t pin = 0;
    std::string label;
};

std::vector<ExportColumn> export_column_list(const std::vector<model::Pin>& pins,
                                             const std::vector<model::HistorySample>& samples);

// The column's level code in one sample: 0, 1, 2 (Z) or 3 (unknown, also when the sample
// has no entry for the pin).
std::uint8_t export_column_level(const ExportColumn& column, const model::HistorySample& sample);

}  // namespace qv::formats
