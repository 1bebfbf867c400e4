// Xilinx XDC: set_property PACKAGE_PIN <pin> [get_ports <name>] (the -dict form is not read).
#include "base/regex_dialect.h"
#include "formats/pins/pin_format_readers.h"

namespace qv::formats::pins {

namespace {

const RE2& package_pin_pattern() {
    static const std::unique_ptr<RE2> compiled = base::compile_unicode_pattern(
        R"re((?i)set_property\s+PACKAGE_PIN\s+"?([A-Za-z0-9_]+)"?\s+\[get_ports\s+\{?"?([A-Za-z0-9_\[\]:+*/.\-]+)"?\}?\])re");
    return *compiled;
}

}  // namespace

bool read_xdc_line(std::string_view line, PinCollector& found) {
    return read_assignment_line(package_pin_pattern(), NameGroup::Second, line, found);
}

std::optional<std::string> xdc_pattern_error() { return pattern_build_error(package_pin_pattern()); }

}  // namespace qv::formats::pins
