// Xilinx UCF: NET <name> LOC = <pin>.
#include "base/regex_dialect.h"
#include "formats/pins/pin_format_readers.h"

namespace qv::formats::pins {

namespace {

// LOC has to follow the name with nothing but white space between them; quotes are optional around
// both values.
const RE2& net_pattern() {
    static const std::unique_ptr<RE2> compiled =
        base::compile_unicode_pattern(R"re((?i)NET\s+"?([A-Za-z0-9_\[\]:+*/.\-]+)"?\s+LOC\s*=\s*"?([A-Za-z0-9_]+)"?)re");
    return *compiled;
}

}  // namespace

// The name comes first here: NET "clk" LOC = "P56" has clk in group 1 and P56 in group 2.
bool read_ucf_line(std::string_view line, PinCollector& found) {
    return read_assignment_line(net_pattern(), NameGroup::First, line, found);
}

std::optional<std::string> ucf_pattern_error() { return pattern_build_error(net_pattern()); }

}  // namespace qv::formats::pins
