/*
 * Keeps the stored name, the bytes and the label of each line ending in one table indexed by the
 * enum value, and reads a name back by comparing it with the same table.
 */
#include "terminal/line_ending.h"

namespace qv::terminal {
namespace {

struct LineEndingRow {
    std::string_view name;
    std::string_view bytes;
    std::string_view label;
};

// The rows must stand in the order of the enum's values, because row() uses the value directly as
// the index.
constexpr LineEndingRow kRows[] = {
    {"cr_lf", "\r\n", "CR LF"},
    {"lf", "\n", "LF"},
    {"cr", "\r", "CR"},
    {"none", "", "None"},
};

const LineEndingRow& row(LineEnding ending) { return kRows[static_cast<std::size_t>(ending)]; }

}  // namespace

std::string_view line_ending_name(LineEnding ending) { return row(ending).name; }
std::string_view line_ending_bytes(LineEnding ending) { return row(ending).bytes; }
std::string_view line_ending_label(LineEnding ending) { return row(ending).label; }

Result<LineEnding, std::string> line_ending_from_name(std::string_view name) {
    for (LineEnding ending : kLineEndings) {
        if (line_ending_name(ending) == name) return ending;
    }
    // The names are spelled out here, so a new row must be added to this text too.
    return err("unknown variant `" + std::string(name) + "`, expected one of `cr_lf`, `lf`, `cr`, `none`");
}

}  // namespace qv::terminal
