#pragma once
// The readers of the pin-assignment table, one file each.

#include <optional>
#include <string>
#include <string_view>

#include <re2/re2.h>

#include "base/regex_dialect.h"
#include "formats/pins/pin_collector.h"

namespace qv::formats::pins {

inline std::string_view piece_view(const re2::StringPiece& piece) { return {piece.data(), piece.size()}; }

// The pattern's build error, if it failed to build.
inline std::optional<std::string> pattern_build_error(const RE2& pattern) {
    if (pattern.ok()) return std::nullopt;
    return pattern.error();
}

// Lattice LPF: LOCATE COMP statements, and IOBUF PORT statements for the directions.
bool read_lpf_statement(std::string_view statement, PinCollector& found);
std::optional<std::string> lpf_pattern_error();

// A Quartus .pin report row "name : pin : input|output|bidir : ...".
bool read_quartus_pin_line(std::string_view line, PinCollector& found);
std::optional<std::string> quartus_pin_pattern_error();

// The one-assignment-a-line formats (assignment_line_readers.cpp).
// Quartus QSF set_location_assignment.
bool read_qsf_line(std::string_view line, PinCollector& found);
std::optional<std::string> qsf_pattern_error();

// Xilinx XDC set_property PACKAGE_PIN ... [get_ports ...].
bool read_xdc_line(std::string_view line, PinCollector& found);
std::optional<std::string> xdc_pattern_error();

// Xilinx UCF NET ... LOC = ...
bool read_ucf_line(std::string_view line, PinCollector& found);
std::optional<std::string> ucf_pattern_error();

// A comma- or tab-separated row with a package pin in its first or second field.
bool read_csv_table_line(std::string_view line, PinCollector& found);

}  // namespace qv::formats::pins
