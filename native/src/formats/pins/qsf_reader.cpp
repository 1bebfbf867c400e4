// Quartus QSF: set_location_assignment PIN_<pin> -to <name>.
#include "base/regex_dialect.h"
#include "formats/pins/pin_format_readers.h"

namespace qv::formats::pins {

namespace {

// Finds the statement anywhere in the line, in either case, with optional quotes around both
// values.
const RE2& location_pattern() {
    static const std::unique_ptr<RE2> compiled = base::compile_unicode_pattern(
        R"re((?i)set_location_assignment\s+"?([A-Za-z0-9_]+)"?\s+-to\s+"?([A-Za-z0-9_\[\]:+*/.\-]+)"?)re");
    return *compiled;
}

}  // namespace

// The pin comes first in this format: "set_location_assignment PIN_AB12 -to led[0]" has PIN_AB12
// in group 1 and the name led[0] in group 2.
bool read_qsf_line(std::string_view line, PinCollector& found) {
    return read_assignment_line(location_pattern(), NameGroup::Second, line, found);
}

std::optional<std::string> qsf_pattern_error() { return pattern_build_error(location_pattern()); }

}  // namespace qv::formats::pins
