/*
 * Builds one JtagDevice from BSDL text by searching it with a regular expression per construct
 * instead of parsing the grammar, so the constructs may stand in any order. parse_bsdl drives
 * everything: it strips comments, finds the entity name and register lengths, collects the pins,
 * and only then applies port modes and boundary cells, which both work on the pins already in the
 * list. Opcodes and the IDCODE register come last. The helpers pass string views into the cleaned
 * text or a local compacted copy, so that text has to outlive them.
 */
#include "formats/bsdl/bsdl_reader.h"

#include "model/acquisition_model.h"
#include "platform/text_files.h"
#include "formats/bsdl/bsdl_pins.h"
#include "base/regex_dialect.h"
#include "base/ascii_text.h"
#include "base/line_comments.h"
#include "base/unicode_text.h"

#include <algorithm>
#include <array>

namespace qv::formats::bsdl {

using base::ascii_upper;
using base::compile_unicode_pattern;
using base::find_at;
using base::parse_ascii_u32;
using re2::StringPiece;

namespace {

// `attribute NAME of <entity> : entity is VALUE`, the form of every entity attribute read here.
std::unique_ptr<RE2> entity_attribute(std::string_view flags, std::string_view name, std::string_view value) {
    // The flags go into the pattern's leading group: "i" ignores case, and "is" also lets a dot
    // match line breaks, which attribute bodies spread over several lines need. The name is
    // inserted unescaped, and value has to bring the capture that first_group reads.
    return base::compile_unicode_pattern("(?" + std::string(flags) + ")attribute\\s+" + std::string(name) +
                                         R"re(\s+of\s+\w+\s*:\s*entity\s+is\s+)re" + std::string(value));
}

// The readers depend on the group numbers: first_group returns group 1, and the loops over entries
// use groups 1 and 2. Adding a capturing group in front of these shifts what they read.
struct Patterns {
    std::unique_ptr<RE2> entity = base::compile_unicode_pattern(R"re((?i)entity\s+(\w+)\s+is)re");
    std::unique_ptr<RE2> instruction_length = entity_attribute("i", "INSTRUCTION_LENGTH", R"re((\d+))re");
    std::unique_ptr<RE2> ir_length = base::compile_unicode_pattern(R"re((?i)IR_LENGTH\s*=\s*(\d+))re");
    std::unique_ptr<RE2> boundary_length = entity_attribute("i", "BOUNDARY_LENGTH", R"re((\d+))re");
    // The lazy body ends at the first semicolon, and both ":=" and a lone ":" are accepted before
    // it.
    std::unique_ptr<RE2> pin_map = base::compile_unicode_pattern(R"re((?is)constant\s+\w+\s*:\s*PIN_MAP_STRING\s*:=?\s*(.*?);)re");
    // Meant for text already freed of quotes, '&' and blanks, since it allows no space around the
    // colon. The value is either one pin or a parenthesised list.
    std::unique_ptr<RE2> pin_map_entry = base::compile_unicode_pattern(R"re(([A-Za-z0-9_]+):(\([^)]+\)|[A-Za-z0-9_]+))re");
    std::unique_ptr<RE2> pin_statement = base::compile_unicode_pattern(R"re((?i)PIN\s+"([^"]+)"\s*=\s*"([^"]+)")re");
    // A word boundary before "port": the character before it is not a word character.
    std::unique_ptr<RE2> port_clause = base::compile_unicode_pattern(
        std::string(R"((?is)(?:\A|)") + std::string(base::kUnicodeNonWordClass) + R"()port\s*\((.*?)\)\s*;)");
    // A word boundary after the mode: the next character is not a word character.
    std::unique_ptr<RE2> port_entry = base::compile_unicode_pattern(
        std::string(R"re((?i)([^:;]+)\s*:\s*(inout|in|out|buffer|linkage)(?:\z|)re") +
        std::string(base::kUnicodeNonWordClass) + ")");
    std::unique_ptr<RE2> boundary_register = entity_attribute("is", "BOUNDARY_REGISTER", "(.*?);");
    std::unique_ptr<RE2> cell = base::compile_unicode_pattern(R"re((\d+)\s*\(\s*([^)]*?)\s*\))re");
    std::unique_ptr<RE2> instruction_opcode = entity_attribute("is", "INSTRUCTION_OPCODE", "(.*?);");
    // One instruction may list several opcodes, any of which selects it: the first is taken.
    std::unique_ptr<RE2> opcode_entry =
        base::compile_unicode_pattern(R"re((?i)([A-Z0-9_/]+)\s*\(\s*([01X]+)\s*(?:,\s*[01X]+\s*)*\))re");
    std::unique_ptr<RE2> idcode_register = entity_attribute("is", "IDCODE_REGISTER", "(.*?);");
};

// Compiled on the first call and then shared by later ones. C++ makes the initialisation of a
// local static thread-safe.
const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

std::string_view view(const StringPiece& piece) { return {piece.data(), piece.size()}; }

// Group 1 of the first match, when there is one.
std::optional<std::string_view> first_group(const RE2& pattern, std::string_view text) {
    // groups[0] receives the whole match and groups[1] the capture. The returned view points into
    // text, so it must not be used after text is gone.
    StringPiece groups[2];
    if (!base::find_at(pattern, text, 0, groups, 2)) return std::nullopt;
    return view(groups[1]);
}

// Used to turn '&' into a blank where deleting it could run the words of neighbouring literals
// together.
std::string replace_char(std::string_view text, char from, char to) {
    std::string out(text);
    for (char& c : out) {
        if (c == from) c = to;
    }
    return out;
}

// The last path component without its last extension; none for "." and "..", a path
// ending in a separator, or a name that is not UTF-8.
std::optional<std::string> file_stem(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    const auto dot = name.rfind('.');
    // Only the last extension goes: chip.v2.bsd gives chip.v2. A name whose only dot comes first,
    // such as .bsd, is kept whole.
    std::string stem = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    for (std::size_t i = 0; i < stem.size();) {
        auto [code, length] = base::decode_utf8_at(stem, i);
        // A replacement character really present in the name takes three bytes in UTF-8 and
        // passes. Only a one-byte result on a non-ASCII byte marks malformed input.
        if (code == 0xFFFD && length == 1 && static_cast<unsigned char>(stem[i]) >= 0x80) return std::nullopt;
        i += length;
    }
    return stem;
}

// A substring search over the whole text, not one attribute, where the first test that hits wins:
// text with both LATTICE and INTEL gives Lattice. Because comments are already cut, a vendor named
// only in a comment is not seen.
std::string guess_manufacturer(std::string_view cleaned) {
    const std::string upper = base::ascii_upper(cleaned);
    const auto has = [&](std::string_view word) { return upper.find(word) != std::string::npos; };
    if (has("LATTICE")) return "Lattice";
    if (has("XILINX") || has("AMD")) return "AMD/Xilinx";
    if (has("ALTERA") || has("INTEL")) return "Intel";
    if (has("STMICRO")) return "STMicroelectronics";
    if (has("TEXAS INSTRUMENTS")) return "Texas Instruments";
    return "Unknown";
}

// A register length from a file: a number too large for a capture counts as not given.
std::optional<std::uint32_t> register_length(std::string_view digits) {
    auto value = base::parse_ascii_u32(digits);
    // The limit itself is still accepted; a larger value becomes nullopt, just like digits that do
    // not parse.
    if (value && *value > model::kMaxRegisterBits) return std::nullopt;
    return value;
}

void add_pin_map_pins(std::string_view cleaned, std::string_view entity, std::vector<model::Pin>& pins) {
    const auto body = first_group(*patterns().pin_map, cleaned);
    if (!body) return;
    // The map is usually split over several literals, so the joins must vanish before matching:
    // "A:1," & "B:(2,3)" becomes A:1,B:(2,3).
    std::string compact = base::without_char(*body, '"');
    compact = base::without_char(compact, '&');
    compact = base::remove_unicode_space(compact);
    StringPiece groups[3];
    std::size_t at = 0;
    while (base::find_at(*patterns().pin_map_entry, compact, at, groups, 3)) {
        // The match points into compact, so subtracting the pointers gives the offset just past
        // it, where the next search starts.
        at = static_cast<std::size_t>(groups[0].data() + groups[0].size() - compact.data());
        std::string_view list = view(groups[2]);
        while (!list.empty() && (list.front() == '(' || list.front() == ')')) list.remove_prefix(1);
        while (!list.empty() && (list.back() == '(' || list.back() == ')')) list.remove_suffix(1);
        std::size_t start = 0;
        while (true) {
            const auto comma = list.find(',', start);
            // For the last item comma is npos, and npos - start is still larger than what remains,
            // so substr stops at the end of the list. DATA:(1,2) therefore calls add_bsdl_pin
            // twice, with DATA as the port both times. The other comma loops here split the same
            // way.
            add_bsdl_pin(pins, entity, view(groups[1]), list.substr(start, comma - start));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
}

void add_pin_statement_pins(std::string_view cleaned, std::string_view entity, std::vector<model::Pin>& pins) {
    StringPiece groups[3];
    std::size_t at = 0;
    while (base::find_at(*patterns().pin_statement, cleaned, at, groups, 3)) {
        at = static_cast<std::size_t>(groups[0].data() + groups[0].size() - cleaned.data());
        // The groups are swapped because a statement names the pin first: PIN "A1" = "TDI" adds
        // pin A1 for port TDI.
        add_bsdl_pin(pins, entity, view(groups[2]), view(groups[1]));
    }
}

// Flattens the port clause so that each name has its own entry: "A, B : in bit" gives A and B,
// both with mode in. Names keep their blanks and any index; without a port clause the result is
// empty.
std::vector<BsdlPortEntry> port_entries(std::string_view cleaned) {
    std::vector<BsdlPortEntry> entries;
    const auto clause = first_group(*patterns().port_clause, cleaned);
    if (!clause) return entries;
    StringPiece groups[3];
    std::size_t at = 0;
    // What follows a mode word, such as " bit;", is skipped by the next search, because a name
    // list cannot contain a semicolon and the match has to begin after it.
    while (base::find_at(*patterns().port_entry, *clause, at, groups, 3)) {
        // Resume right after the mode word: the character that ended it is not part of the match.
        at = static_cast<std::size_t>(groups[2].data() + groups[2].size() - clause->data());
        // The pattern ignores case, so the mode is lowered to the spellings BsdlPortEntry lists:
        // INOUT becomes inout.
        const std::string direction = base::ascii_lower(view(groups[2]));
        const std::string_view names = view(groups[1]);
        std::size_t start = 0;
        while (true) {
            const auto comma = names.find(',', start);
            entries.push_back({std::string(names.substr(start, comma - start)), direction});
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }
    return entries;
}

void fill_opcode_table(std::string_view cleaned, BsdlOpcodeTable& table) {
    const auto body = first_group(*patterns().instruction_opcode, cleaned);
    if (!body) return;
    // Here '&' becomes a blank instead of being dropped, as the pattern tolerates white space
    // between its parts. "BYPASS (11)," & "SAMPLE (01)" still yields two entries.
    const std::string text = replace_char(base::without_char(*body, '"'), '&', ' ');
    StringPiece groups[3];
    std::size_t at = 0;
    while (base::find_at(*patterns().opcode_entry, text, at, groups, 3)) {
        at = static_cast<std::size_t>(groups[0].data() + groups[0].size() - text.data());
        insert_instruction_opcode(table, view(groups[1]), view(groups[2]));
    }
}

// Joins the literals, cuts the result at commas and parses each piece. Order is kept, because
// parse_bsdl takes the first pattern as the device's main IDCODE.
Result<std::vector<model::JtagIdcodePattern>, BsdlErrorKind> idcode_patterns(std::string_view register_text) {
    auto joined = join_idcode_literals(register_text);
    if (!joined) return err(joined.error());
    std::vector<std::string_view> pieces;
    // The pieces are views into joined, which therefore has to stay alive until the parsing loop
    // ends.
    std::string_view content = joined.value();
    std::size_t start = 0;
    while (true) {
        const auto comma = content.find(',', start);
        pieces.push_back(content.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // An empty literal still counts as one empty piece, so it passes this check and is left to
    // parse_idcode_pattern.
    if (pieces.empty() || pieces.size() > kMaxIdcodePatterns) return err(BsdlErrorKind::IdcodePatternCount);
    std::vector<model::JtagIdcodePattern> result;
    for (const std::string_view piece : pieces) {
        auto pattern = parse_idcode_pattern(piece);
        if (!pattern) {
            // One bad pattern rejects the whole list; the two causes stay apart so that message()
            // can tell them apart.
            return err(pattern.error() == IdcodePatternError::NoFixedLsb ? BsdlErrorKind::IdcodePatternLsb
                                                                         : BsdlErrorKind::IdcodePatternBits);
        }
        result.push_back(std::move(pattern.value()));
    }
    return result;
}

}  // namespace

std::string BsdlError::message() const {
    // There is no default case, so a compiler can warn when a new kind lacks its text.
    // FileUnreadable is the one kind whose text comes from detail.
    switch (kind) {
        case BsdlErrorKind::NoEntityName: return "Unable to determine BSDL entity name";
        case BsdlErrorKind::NoPinMap: return "BSDL does not contain a usable PIN_MAP_STRING";
        case BsdlErrorKind::IdcodeNotLiterals:
            return "IDCODE_REGISTER must use only double-quoted string literals joined by &";
        case BsdlErrorKind::IdcodeUnterminated: return "IDCODE_REGISTER contains an unterminated quoted string";
        case BsdlErrorKind::IdcodeTrailingOperator: return "IDCODE_REGISTER contains a trailing concatenation operator";
        case BsdlErrorKind::IdcodeTooLong: return "IDCODE_REGISTER exceeds the supported bounded pattern list size";
        // The 64 is written out here and has to change together with kMaxIdcodePatterns.
        case BsdlErrorKind::IdcodePatternCount: return "IDCODE_REGISTER must contain between 1 and 64 patterns";
        case BsdlErrorKind::IdcodePatternBits:
            return std::string(idcode_pattern_error_text(IdcodePatternError::NotThirtyTwoBits));
        case BsdlErrorKind::IdcodePatternLsb:
            return std::string(idcode_pattern_error_text(IdcodePatternError::NoFixedLsb));
        case BsdlErrorKind::FileUnreadable: return detail;
    }
    return detail;
}

// parse_bsdl runs its patterns on this result, so an attribute that is commented out is not picked
// up.
std::string clean_bsdl_text(std::string_view text) {
    return base::cut_line_comments(text, [](std::string_view line) { return line.find("--"); });
}

// Cells come back in file order, neither sorted nor checked for duplicates. 12 (BC_1, D0, input,
// X) gives number 12 and the four fields BC_1, D0, input and X.
std::vector<BsdlRawCell> collect_bsdl_captures(std::string_view register_text) {
    std::vector<BsdlRawCell> cells;
    StringPiece groups[3];
    std::size_t at = 0;
    while (base::find_at(*patterns().cell, register_text, at, groups, 3)) {
        at = static_cast<std::size_t>(groups[0].data() + groups[0].size() - register_text.data());
        const auto number = base::parse_ascii_u32(view(groups[1]));
        // A number that does not parse drops only its own cell. The position has already moved
        // past the match, so the loop still advances.
        if (!number) continue;
        BsdlRawCell cell;
        cell.number = *number;
        const std::string_view items = view(groups[2]);
        std::size_t start = 0;
        while (true) {
            const auto comma = items.find(',', start);
            // An empty item is stored as an empty field, which keeps the later fields at their
            // positions.
            cell.fields.emplace_back(base::trim_unicode_space(items.substr(start, comma - start)));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

// A small state machine that is stricter than the quote stripping used for the other attributes:
// anything but white space or a single '&' between literals is an error. "0001" & "1010" gives
// 00011010.
Result<std::string, BsdlErrorKind> join_idcode_literals(std::string_view text) {
    enum class State { BeforeLiteral, InLiteral, AfterLiteral, AfterAmpersand };
    State state = State::BeforeLiteral;
    std::string joined;
    for (std::size_t i = 0; i < text.size();) {
        auto [code, length] = base::decode_utf8_at(text, i);
        const bool space = base::is_unicode_space(code);
        switch (state) {
            case State::BeforeLiteral:
            case State::AfterAmpersand:
                // This break leaves only the switch, so the index still moves on past the
                // character.
                if (space) break;
                if (code != '"') return err(BsdlErrorKind::IdcodeNotLiterals);
                state = State::InLiteral;
                break;
            case State::InLiteral:
                if (code == '"') {
                    state = State::AfterLiteral;
                    break;
                }
                joined.append(text.substr(i, length));
                // 64 patterns of 32 characters with 63 commas take 2111 bytes, which just fits;
                // the byte after that is refused. Blanks inside the literals count too.
                if (joined.size() >= kIdcodeContentLimit) return err(BsdlErrorKind::IdcodeTooLong);
                break;
            case State::AfterLiteral:
                if (space) break;
                if (code != '&') return err(BsdlErrorKind::IdcodeNotLiterals);
                state = State::AfterAmpersand;
                break;
        }
        i += length;
    }
    // Only a text that ends after a closed literal is complete. Ending in BeforeLiteral means it
    // was empty or blank.
    switch (state) {
        case State::BeforeLiteral: return err(BsdlErrorKind::IdcodeNotLiterals);
        case State::InLiteral: return err(BsdlErrorKind::IdcodeUnterminated);
        case State::AfterAmpersand: return err(BsdlErrorKind::IdcodeTrailingOperator);
        case State::AfterLiteral: break;
    }
    return joined;
}

Result<model::JtagDevice, BsdlError> parse_bsdl(std::string_view text, const std::filesystem::path& source_path) {
    const std::string cleaned = clean_bsdl_text(text);
    const Patterns& p = patterns();

    std::string entity;
    // The declared name wins; the file name serves only when no entity declaration matches.
    if (auto name = first_group(*p.entity, cleaned)) {
        entity = std::string(*name);
    } else if (auto stem = file_stem(source_path)) {
        entity = std::move(*stem);
    } else {
        return err(BsdlError{BsdlErrorKind::NoEntityName, {}});
    }

    model::JtagDevice device;
    device.id = "bsdl-" + entity;
    device.name = entity;
    device.part_number = entity;

    // Only when INSTRUCTION_LENGTH is absent altogether does IR_LENGTH count.
    auto ir_digits = first_group(*p.instruction_length, cleaned);
    if (!ir_digits) ir_digits = first_group(*p.ir_length, cleaned);
    const auto ir_length = ir_digits ? register_length(*ir_digits) : std::nullopt;
    // A missing length and an unusable one both end up as 8. An INSTRUCTION_LENGTH above the limit
    // gets 8 even if IR_LENGTH holds a usable number.
    device.ir_length = ir_length.value_or(8);
    if (auto bsr_digits = first_group(*p.boundary_length, cleaned)) {
        device.bsr_length = register_length(*bsr_digits);
        // Keeping the digits separates a length that was declared but unusable from one that was
        // not declared, where both fields stay unset.
        if (!device.bsr_length) device.unusable_bsr_length = std::string(*bsr_digits);
    }

    device.manufacturer = guess_manufacturer(cleaned);

    add_pin_map_pins(cleaned, entity, device.pins);
    // The PIN statements are a fallback and are not merged with the map, so a file that has both
    // does not list its pins twice.
    if (device.pins.empty()) add_pin_statement_pins(cleaned, entity, device.pins);
    if (device.pins.empty()) return err(BsdlError{BsdlErrorKind::NoPinMap, {}});

    // Has to follow the pin collection: add_bsdl_pin only guesses a direction from the port name,
    // and the declared mode then replaces it.
    apply_port_directions(port_entries(cleaned), device.pins);

    std::vector<BsdlRawCell> cells;
    if (auto body = first_group(*p.boundary_register, cleaned)) {
        cells = collect_bsdl_captures(replace_char(base::without_char(*body, '"'), '&', ' '));
    }
    // Called even without a BOUNDARY_REGISTER, then with an empty list.
    apply_boundary_cells(std::move(cells), device.pins);

    BsdlOpcodeTable opcodes;
    fill_opcode_table(cleaned, opcodes);
    static constexpr std::array<std::string_view, 3> kSampleNames = {"SAMPLE", "SAMPLE_PRELOAD", "SAMPLE/PRELOAD"};
    static constexpr std::array<std::string_view, 1> kIdcodeNames = {"IDCODE"};
    device.sample_instruction = find_instruction(opcodes, kSampleNames);
    device.idcode_instruction = find_instruction(opcodes, kIdcodeNames);

    if (auto body = first_group(*p.idcode_register, cleaned)) {
        auto patterns_read = idcode_patterns(*body);
        // A malformed IDCODE register rejects the device, while an absent one merely leaves the
        // IDCODE fields at their defaults.
        if (!patterns_read) return err(BsdlError{patterns_read.error(), {}});
        device.idcode_patterns = std::move(patterns_read.value());
        // front() is valid because idcode_patterns returns at least one pattern on success.
        device.idcode = device.idcode_patterns.front().value;
        device.idcode_mask = device.idcode_patterns.front().mask;
    }
    return device;
}

// Only the last ending counts, so chip.bsd.txt is judged by txt. A name such as .bsd, with nothing
// before its dot, is refused.
bool has_bsdl_extension(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view ending = file_name.substr(dot + 1);
    return std::any_of(kBsdlExtensions.begin(), kBsdlExtensions.end(),
                       [&](std::string_view known) { return base::equals_ascii_nocase(ending, known); });
}

Result<model::JtagDevice, BsdlError> parse_bsdl_file(const std::filesystem::path& path) {
    auto text = platform::read_text_file_limited(path);
    if (!text) return err(BsdlError{BsdlErrorKind::FileUnreadable, std::move(text.error())});
    // The path goes along because its stem may have to stand in for the entity name.
    return parse_bsdl(text.value(), path);
}

}  // namespace qv::formats::bsdl
