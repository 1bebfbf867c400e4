#pragma once
// The pin-assignment reader: the (signal name, package pin) pairs of an FPGA design's
// constraint or report file, each with a direction when the file or the name tells one.
// Every format's reader (pin_formats.h: Lattice LPF, Quartus QSF and .pin reports, Xilinx
// XDC and UCF, comma- or tab-separated tables) runs over every text; nothing looks at the
// extension. The helpers below are shared by those readers.

#include "base/result.h"
#include "model/jtag_device.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::formats::pins {

struct PinAssignment {
    std::string name;
    std::string pin;
    std::optional<model::PinDirection> direction;  // never Z
    bool direction_from_file = false;       // an LPF IOBUF statement or a .pin report row said so

    friend bool operator==(const PinAssignment&, const PinAssignment&) = default;
};

struct PinAssignmentError {
    std::string message;
};

// The refusal of a text that holds a NUL byte outside its comments.
inline constexpr std::string_view kNulByteText = "The pin file contains a NUL byte.";

Result<std::vector<PinAssignment>, PinAssignmentError> parse_pin_assignments(std::string_view text);

// Reads the file (a regular file of at most 16 MiB, UTF-8) and parses it.
Result<std::vector<PinAssignment>, PinAssignmentError> parse_pin_assignment_file(const std::filesystem::path& path);

// A line worded as a QSF, XDC or UCF location statement from which no pair could be read (a
// name with characters no name may hold, a missing -to, ...): an import names it rather than
// dropping it unseen.
struct SkippedPinLine {
    std::size_t line = 0;  // from 1
    std::string text;      // without its comment, trimmed

    friend bool operator==(const SkippedPinLine&, const SkippedPinLine&) = default;
};

std::vector<SkippedPinLine> skipped_pin_lines(std::string_view text);

struct PinAssignmentImport {
    std::vector<PinAssignment> entries;
    std::vector<SkippedPinLine> skipped;
};

// The file as an import reads it: a file in which no line of any known format names a pin is
// refused ("<path> holds no pin assignments"), so that renaming nothing is never called a success.
Result<PinAssignmentImport, PinAssignmentError> read_pin_assignment_import(const std::filesystem::path& path);

// Trims white space, then the characters " ' ; { } from both ends, then white space again.
std::string trim_token_delimiters(std::string_view text);

// The comparison form of a pin: delimiters trimmed, upper case, every leading "PIN_" removed.
std::string normalize_pin_number(std::string_view text);

std::optional<model::PinDirection> direction_from_keyword(std::string_view word);
std::optional<model::PinDirection> direction_from_name(std::string_view name);
bool is_pin_table_header(std::span<const std::string> fields);
bool is_package_pin_name(std::string_view text);

// The texts in ascending byte order, joined with ", " (any container of texts).
std::string join_sorted_texts(std::vector<std::string> names);
template <typename Names>
std::string join_sorted_names(const Names& names) {
    return join_sorted_texts(std::vector<std::string>(names.begin(), names.end()));
}

}  // namespace qv::formats::pins