/*
 * Reads the few BSDL facts the simulator needs by plain text search rather than with a VHDL
 * parser. read_bsdl_summary strips comments, then makes a lowercase copy of the same length;
 * keywords are found in that copy and values are cut from the original at the same offsets, so
 * names keep their case. String values pass through join_literals and split_top_level before they
 * are converted. The two lengths come first because opcodes are checked against the instruction
 * length and cells against the boundary length. A missing entity or length is an error, while the
 * other attributes and the pin map may be absent.
 */
#include "sim_bsdl.h"

#include <algorithm>
#include <cctype>

namespace qv::sim {

namespace {

// Maps byte for byte, so an offset found in the result is valid in the input too; attribute_value
// and parse_pin_map depend on that. The cast to unsigned char is needed because std::tolower is
// undefined for negative values.
std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view text) {
    // [b, e) is the part still kept; blank input ends with b == e and gives an empty string.
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    return std::string(text.substr(b, e - b));
}

// Drops VHDL comments ("--" to the end of the line) that are not inside a string literal.
std::string strip_comments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A VHDL string literal cannot span lines, so an unpaired quote stops counting at the line
        // end.
        if (c == '\n') in_string = false;
        if (!in_string && c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            while (i < text.size() && text[i] != '\n') ++i;
            // The inner loop stops on the newline and the outer ++i steps over it, so it is put
            // back here; otherwise the words on either side of the comment could run together.
            out.push_back('\n');
            continue;
        }
        if (c == '"') in_string = !in_string;
        out.push_back(c == '\r' ? ' ' : c);
    }
    return out;
}

// Lets callers tell where a name ends, so that a key which is only the prefix of a longer name is
// not taken for a match.
bool is_ident(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text between "attribute <name> of <x> : entity is" and the closing semicolon.
std::optional<std::string> attribute_value(const std::string& text, const std::string& lowered,
                                           std::string_view name) {
    std::string key = "attribute " + lower(name);
    std::size_t at = 0;
    while ((at = lowered.find(key, at)) != std::string::npos) {
        std::size_t after = at + key.size();
        // The match is only the start of a longer name, so the search goes on behind it.
        if (after < lowered.size() && is_ident(lowered[after])) {
            at = after;
            continue;
        }
        // The " is" is searched from the colon on. In "attribute INSTRUCTION_LENGTH of chip :
        // entity is 5;" the result is " 5", untrimmed, because begin skips just the three
        // characters of " is".
        std::size_t colon = lowered.find(':', after);
        std::size_t is_kw = lowered.find(" is", colon == std::string::npos ? after : colon);
        if (colon == std::string::npos || is_kw == std::string::npos) return std::nullopt;
        std::size_t begin = is_kw + 3;
        bool in_string = false;
        for (std::size_t i = begin; i < text.size(); ++i) {
            // A semicolon inside quotes belongs to the value, so only one outside a literal ends
            // it.
            if (text[i] == '"') in_string = !in_string;
            if (!in_string && text[i] == ';') return text.substr(begin, i - begin);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Joins the string literals of a concatenation ("a" & "b").
std::string join_literals(std::string_view value) {
    // Whatever lies outside quotes is dropped, including the ampersands and line breaks: "10" &
    // "01" gives 1001. A value without quotes gives an empty string, which is why numeric
    // attributes go straight to parse_int.
    std::string out;
    bool in_string = false;
    for (char c : value) {
        if (c == '"') {
            in_string = !in_string;
            continue;
        }
        if (in_string) out.push_back(c);
    }
    return out;
}

std::optional<int> parse_int(std::string_view text) {
    std::string t = trim(text);
    // Nine digits reach at most 999999999, which fits a 32-bit int, so the loop cannot overflow.
    // Signs and letters are rejected below.
    if (t.empty() || t.size() > 9) return std::nullopt;
    int v = 0;
    for (char c : t) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Splits at commas that are not inside parentheses.
std::vector<std::string> split_top_level(std::string_view text) {
    std::vector<std::string> parts;
    // The depth keeps a group whole: "EXTEST (0000, 1000), BYPASS (1111)" gives two parts, not
    // three.
    int depth = 0;
    std::string current;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(trim(current));
            current.clear();
            continue;
        }
        current.push_back(c);
    }
    // The last part has no comma after it. A blank one is dropped, so a trailing comma adds no
    // entry.
    if (!trim(current).empty()) parts.push_back(trim(current));
    return parts;
}

// An entry such as "7 (BC_1, D0, output3, X, 8, 1, Z)" becomes cell 7 of type BC_1 on port D0 with
// control cell 8 and disable value 1. The first malformed entry ends the parse with an error that
// quotes it.
Result<std::vector<BsdlCell>, std::string> parse_cells(std::string_view value) {
    std::vector<BsdlCell> cells;
    for (const std::string& entry : split_top_level(value)) {
        std::size_t open = entry.find('(');
        // Searching from the back finds the outer parenthesis even when the port is indexed, as in
        // D(0).
        std::size_t close = entry.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            return err(std::string("boundary cell entry is malformed: ") + entry);
        auto number = parse_int(std::string_view(entry).substr(0, open));
        if (!number) return err(std::string("boundary cell number is malformed: ") + entry);
        std::vector<std::string> fields;
        std::string field;
        for (char c : entry.substr(open + 1, close - open - 1)) {
            if (c == ',') {
                fields.push_back(trim(field));
                field.clear();
            } else {
                field.push_back(c);
            }
        }
        fields.push_back(trim(field));
        // The fourth field is required but not stored.
        if (fields.size() < 4) return err(std::string("boundary cell has too few fields: ") + entry);
        BsdlCell cell;
        cell.number = *number;
        cell.cell_type = fields[0];
        cell.port = fields[1];
        cell.function = lower(fields[2]);
        // The control fields are read only when both are there; one that is not a number becomes
        // -1, the same as no control cell.
        if (fields.size() >= 6) {
            cell.control_cell = parse_int(fields[4]).value_or(-1);
            cell.disable_value = parse_int(fields[5]).value_or(-1);
        }
        cells.push_back(std::move(cell));
    }
    return cells;
}

// Fills the map as far as it can and reports no error: without a pin map constant, an assignment
// or a closing semicolon, the map stays empty.
void parse_pin_map(const std::string& text, const std::string& lowered, BsdlSummary& out) {
    std::size_t at = lowered.find("pin_map_string");
    if (at == std::string::npos) return;
    std::size_t assign = text.find(":=", at);
    if (assign == std::string::npos) return;
    std::size_t end = text.find(';', assign);
    if (end == std::string::npos) return;
    std::string joined = join_literals(std::string_view(text).substr(assign + 2, end - assign - 2));
    for (const std::string& entry : split_top_level(joined)) {
        std::size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        std::string port = trim(std::string_view(entry).substr(0, colon));
        std::string pin = trim(std::string_view(entry).substr(colon + 1));
        // A port with several pins, as in "VCC:(3,9)", starts with a parenthesis and is left out,
        // since the map holds one pin for each port.
        if (!port.empty() && !pin.empty() && pin.front() != '(') out.pin_map[port] = pin;
    }
}

}  // namespace

Result<BsdlSummary, std::string> read_bsdl_summary(std::string_view raw) {
    const std::string text = strip_comments(raw);
    const std::string lowered = lower(text);
    BsdlSummary out;

    std::size_t entity = lowered.find("entity ");
    if (entity == std::string::npos) return err(std::string("BSDL text has no entity"));
    std::size_t name_begin = entity + 7;
    while (name_begin < text.size() && std::isspace(static_cast<unsigned char>(text[name_begin])))
        ++name_begin;
    std::size_t name_end = name_begin;
    while (name_end < text.size() && is_ident(text[name_end])) ++name_end;
    out.entity = text.substr(name_begin, name_end - name_begin);

    auto ir = attribute_value(text, lowered, "INSTRUCTION_LENGTH");
    auto ir_length = ir ? parse_int(*ir) : std::nullopt;
    // The standard asks for at least two instruction bits, and SimTap keeps the instruction in 64
    // bits.
    if (!ir_length || *ir_length < 2 || *ir_length > 64)
        return err(std::string("BSDL INSTRUCTION_LENGTH is missing or out of range"));
    out.ir_length = *ir_length;

    auto bl = attribute_value(text, lowered, "BOUNDARY_LENGTH");
    auto boundary_length = bl ? parse_int(*bl) : std::nullopt;
    if (!boundary_length || *boundary_length < 1)
        return err(std::string("BSDL BOUNDARY_LENGTH is missing or out of range"));
    out.boundary_length = *boundary_length;

    if (auto ops = attribute_value(text, lowered, "INSTRUCTION_OPCODE")) {
        for (const std::string& entry : split_top_level(join_literals(*ops))) {
            std::size_t open = entry.find('(');
            std::size_t close = entry.rfind(')');
            if (open == std::string::npos || close == std::string::npos) continue;
            std::string name = trim(std::string_view(entry).substr(0, open));
            // One instruction may list several codes; they are appended in file order under the
            // same name.
            for (const std::string& code : split_top_level(entry.substr(open + 1, close - open - 1))) {
                if (static_cast<int>(code.size()) != out.ir_length)
                    return err("BSDL opcode of " + name + " does not match the instruction length");
                out.opcodes[name].push_back(code);
            }
        }
    }

    if (auto id = attribute_value(text, lowered, "IDCODE_REGISTER")) {
        std::string bits = join_literals(*id);
        // Literals may group their digits with spaces, which must go before the length is checked.
        bits.erase(std::remove_if(bits.begin(), bits.end(),
                                  [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
                   bits.end());
        if (bits.size() != 32) return err(std::string("BSDL IDCODE_REGISTER is not 32 bits"));
        std::uint32_t value = 0;
        // The leftmost character ends up as bit 31. Anything but '1' counts as 0, so the four
        // characters 10X1 would add 1001.
        for (char c : bits) value = (value << 1) | (c == '1' ? 1u : 0u);
        out.idcode = value;
    }

    if (auto br = attribute_value(text, lowered, "BOUNDARY_REGISTER")) {
        auto cells = parse_cells(join_literals(*br));
        if (!cells) return err(cells.error());
        out.cells = std::move(cells.value());
        for (const BsdlCell& cell : out.cells) {
            // Cells count from 0, so with a length of 10 the highest valid number is 9.
            if (cell.number < 0 || cell.number >= out.boundary_length)
                return err("BSDL boundary cell " + std::to_string(cell.number) + " lies outside the register");
        }
    }

    parse_pin_map(text, lowered, out);
    return out;
}

}  // namespace qv::sim
