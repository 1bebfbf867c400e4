// Lattice LPF: LOCATE COMP "<name>" SITE "<pin>"; and the directions of IOBUF PORT statements
// (a DIRECTION-like attribute, else OPENDRAIN=ON meaning bidirectional).
#include "base/regex_dialect.h"
#include "formats/pins/pin_format_readers.h"

namespace qv::formats::pins {

namespace {

// The locate and iobuf patterns pick the statement kind; the other two search only the text after
// an IOBUF port name. Names may be quoted or bare, and case is ignored.
struct LpfPatterns {
    std::unique_ptr<RE2> locate = base::compile_unicode_pattern(
        R"re((?i)LOCATE\s+COMP\s+"?([\p{L}\p{M}\p{N}_\[\]:+*/.\-]+)"?\s+SITE\s+"?([A-Za-z0-9_]+)"?)re");
    std::unique_ptr<RE2> iobuf =
        base::compile_unicode_pattern(R"re((?i)IOBUF\s+PORT\s+"?([\p{L}\p{M}\p{N}_\[\]:+*/.\-]+)"?\s+(.*))re");
    std::unique_ptr<RE2> attribute =
        base::compile_unicode_pattern(R"re((?i)(DIRECTION|DIR|PIN_TYPE|TYPE)\s*=\s*"?([A-Za-z0-9_]+)"?)re");
    std::unique_ptr<RE2> opendrain = base::compile_unicode_pattern(R"re((?i)OPENDRAIN\s*=\s*ON)re");
};

// Compiled on the first call and shared by later ones; C++ makes that first initialisation
// thread-safe.
const LpfPatterns& lpf_patterns() {
    static const LpfPatterns compiled;
    return compiled;
}

}  // namespace

// LOCATE is tried first: LOCATE COMP "led[0]" SITE "A4" adds led[0] with pin A4. True means the
// statement was recognised, even when an IOBUF yields no direction.
bool read_lpf_statement(std::string_view statement, PinCollector& found) {
    const LpfPatterns& p = lpf_patterns();
    re2::StringPiece groups[3];
    if (base::find_at(*p.locate, statement, 0, groups, 3)) {
        found.add(piece_view(groups[1]), piece_view(groups[2]));
        return true;
    }
    if (!base::find_at(*p.iobuf, statement, 0, groups, 3)) return false;
    const std::string name(piece_view(groups[1]));
    const std::string_view rest = piece_view(groups[2]);
    // Only the leftmost attribute is read; when it names no direction, OPENDRAIN=ON still may.
    re2::StringPiece attribute[3];
    // The keyword may match inside a longer word: in IO_TYPE=LVCMOS33 the TYPE part matches, with
    // LVCMOS33 as its value.
    if (base::find_at(*p.attribute, rest, 0, attribute, 3)) {
        if (auto direction = direction_from_keyword(piece_view(attribute[2]))) {
            found.state_direction(name, *direction);
            return true;
        }
    }
    // No groups are requested, since only the presence of the setting matters.
    if (base::find_at(*p.opendrain, rest, 0, nullptr, 0)) found.state_direction(name, model::PinDirection::Bidir);
    return true;
}

// Reports the first failing pattern in the order listed, or nothing when all four compiled. A
// pattern added to the struct must be added to this list too.
std::optional<std::string> lpf_pattern_error() {
    const LpfPatterns& p = lpf_patterns();
    for (const RE2* pattern : {p.locate.get(), p.iobuf.get(), p.attribute.get(), p.opendrain.get()}) {
        if (auto error = pattern_build_error(*pattern)) return error;
    }
    return std::nullopt;
}

}  // namespace qv::formats::pins
