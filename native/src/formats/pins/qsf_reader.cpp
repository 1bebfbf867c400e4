// Quartus QSF: set_location_assignment PIN_<pin> -to <name>.
#include "base/regex_dialect.h"
#include "formats/pins/pin_format_readers.h"

namespace qv::formats::pins {

namespace {

const RE2& location_pattern() {
    static const std::unique_ptr<RE2> compiled = base::compile_unicode_pattern(
        R"re((?i)set_location_assignment\s+"?([A-Za-z0-9_]+)"?\s+-to\s+"?([A-Za-z0-9_\[\]:+*/.\-]+)"?)re");
    return *compiled;
}

}  // namespace

bool read_qsf_line(std::string_view line, PinCollector& found) {
    re2::StringPiece groups[3];
    if (!base::find_at(location_pattern(), line, 0, groups, 3)) return false;
    found.add(piece_view(groups[2]), piece_view(groups[1]));
    return true;
}

std::optional<std::string> qsf_pattern_error() { return pattern_build_error(location_pattern()); }

}  // namespace qv::formats::pins
