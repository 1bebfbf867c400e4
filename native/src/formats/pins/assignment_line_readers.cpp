// The formats that state one assignment a line, found anywhere in the line: one pattern each,
// whose two groups hold the name and the pin.
#include "base/regex_dialect.h"
#include "formats/pins/pin_format_readers.h"

namespace qv::formats::pins {
namespace {

// Which of the two groups holds the name; the other holds the pin.
enum class NameGroup { First, Second };

struct AssignmentPattern {
    std::string_view perl;
    NameGroup name;
};

// Names are UTF-8: letters, marks and digits of any script, and the punctuation of buses.
// Quartus QSF: set_location_assignment PIN_<pin> -to <name>.
constexpr AssignmentPattern kQsf{
    R"re((?i)set_location_assignment\s+"?([A-Za-z0-9_]+)"?\s+-to\s+"?([\p{L}\p{M}\p{N}_\[\]:+*/.\-]+)"?)re", NameGroup::Second};
// Xilinx XDC: set_property PACKAGE_PIN <pin> [get_ports <name>] (the -dict form is not read).
constexpr AssignmentPattern kXdc{
    R"re((?i)set_property\s+PACKAGE_PIN\s+"?([A-Za-z0-9_]+)"?\s+\[get_ports\s+\{?"?([\p{L}\p{M}\p{N}_\[\]:+*/.\-]+)"?\}?\])re",
    NameGroup::Second};
// Xilinx UCF: NET <name> LOC = <pin>.
constexpr AssignmentPattern kUcf{R"re((?i)NET\s+"?([\p{L}\p{M}\p{N}_\[\]:+*/.\-]+)"?\s+LOC\s*=\s*"?([A-Za-z0-9_]+)"?)re",
                                 NameGroup::First};

// Built once, on first use.
template <const AssignmentPattern& Format>
const RE2& compiled() {
    static const std::unique_ptr<RE2> pattern = base::compile_unicode_pattern(Format.perl);
    return *pattern;
}

template <const AssignmentPattern& Format>
bool read_line(std::string_view line, PinCollector& found) {
    re2::StringPiece groups[3];
    if (!base::find_at(compiled<Format>(), line, 0, groups, 3)) return false;
    const bool first = Format.name == NameGroup::First;
    found.add(piece_view(groups[first ? 1 : 2]), piece_view(groups[first ? 2 : 1]));
    return true;
}

}  // namespace

bool read_qsf_line(std::string_view line, PinCollector& found) { return read_line<kQsf>(line, found); }
std::optional<std::string> qsf_pattern_error() { return pattern_build_error(compiled<kQsf>()); }

bool read_xdc_line(std::string_view line, PinCollector& found) { return read_line<kXdc>(line, found); }
std::optional<std::string> xdc_pattern_error() { return pattern_build_error(compiled<kXdc>()); }

bool read_ucf_line(std::string_view line, PinCollector& found) { return read_line<kUcf>(line, found); }
std::optional<std::string> ucf_pattern_error() { return pattern_build_error(compiled<kUcf>()); }

}  // namespace qv::formats::pins
