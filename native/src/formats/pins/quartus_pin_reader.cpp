// A Quartus .pin report row: "name : pin : input|output|bidir : ...". The report states each
// pin's direction; Quartus's reserved rows are recognised and skipped.
#include "base/ascii_text.h"
#include "base/regex_dialect.h"
#include "formats/pins/pin_format_readers.h"

namespace qv::formats::pins {

namespace {

const RE2& row_pattern() {
    static const std::unique_ptr<RE2> compiled = base::compile_unicode_pattern(
        R"re((?i)^([A-Za-z_][A-Za-z0-9_\[\]+*/.\-]*)\s*:\s*([A-Z]{1,2}[0-9]{1,2})\s*:\s*(input|output|bidir)\s*:)re");
    return *compiled;
}

}  // namespace

bool read_quartus_pin_line(std::string_view line, PinCollector& found) {
    re2::StringPiece groups[4];
    if (!base::find_at(row_pattern(), line, 0, groups, 4)) return false;
    const std::string name = trim_token_delimiters(piece_view(groups[1]));
    const std::string upper = base::ascii_upper(name);
    if (upper.starts_with("RESERVED") || upper.starts_with("ALTERA_RESERVED")) return true;
    found.add(name, piece_view(groups[2]));
    if (auto direction = direction_from_keyword(piece_view(groups[3]))) found.state_direction(name, *direction);
    return true;
}

std::optional<std::string> quartus_pin_pattern_error() { return pattern_build_error(row_pattern()); }

}  // namespace qv::formats::pins
