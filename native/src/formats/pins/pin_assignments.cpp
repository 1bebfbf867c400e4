#include "formats/pins/pin_assignments.h"

#include "platform/text_files.h"
#include "base/regex_dialect.h"
#include "base/ascii_text.h"
#include "base/unicode_text.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace qv::formats::pins {

using base::ascii_upper;
using base::compile_unicode_pattern;
using base::find_at;
using base::trim_unicode_space;
using re2::StringPiece;

namespace {

struct Patterns {
    std::unique_ptr<RE2> locate = base::compile_unicode_pattern(
        R"re((?i)LOCATE\s+COMP\s+"?([A-Za-z0-9_\[\]:+*/.\-]+)"?\s+SITE\s+"?([A-Za-z0-9_]+)"?)re");
    std::unique_ptr<RE2> qsf = base::compile_unicode_pattern(
        R"re((?i)set_location_assignment\s+"?([A-Za-z0-9_]+)"?\s+-to\s+"?([A-Za-z0-9_\[\]:+*/.\-]+)"?)re");
    std::unique_ptr<RE2> xdc = base::compile_unicode_pattern(
        R"re((?i)set_property\s+PACKAGE_PIN\s+"?([A-Za-z0-9_]+)"?\s+\[get_ports\s+\{?"?([A-Za-z0-9_\[\]:+*/.\-]+)"?\}?\])re");
    std::unique_ptr<RE2> ucf =
        base::compile_unicode_pattern(R"re((?i)NET\s+"?([A-Za-z0-9_\[\]:+*/.\-]+)"?\s+LOC\s*=\s*"?([A-Za-z0-9_]+)"?)re");
    std::unique_ptr<RE2> report = base::compile_unicode_pattern(
        R"re((?i)^([A-Za-z_][A-Za-z0-9_\[\]+*/.\-]*)\s*:\s*([A-Z]{1,2}[0-9]{1,2})\s*:\s*(input|output|bidir)\s*:)re");
    std::unique_ptr<RE2> iobuf = base::compile_unicode_pattern(R"re((?i)IOBUF\s+PORT\s+"?([A-Za-z0-9_\[\]:+*/.\-]+)"?\s+(.*))re");
    std::unique_ptr<RE2> attribute =
        base::compile_unicode_pattern(R"re((?i)(DIRECTION|DIR|PIN_TYPE|TYPE)\s*=\s*"?([A-Za-z0-9_]+)"?)re");
    std::unique_ptr<RE2> opendrain = base::compile_unicode_pattern(R"re((?i)OPENDRAIN\s*=\s*ON)re");
    std::unique_ptr<RE2> package_pin = base::compile_unicode_pattern(R"re((?i)^(PIN_)?[A-Z]{1,3}\d+[A-Z]?$|^[PTBLR][A-Z]\d+[A-Z]?$)re");
    std::unique_ptr<RE2> led_name = base::compile_unicode_pattern(R"re(^(LED|LEDR|LEDG)(\[\d+\]|\d+)?$)re");
    std::unique_ptr<RE2> switch_name = base::compile_unicode_pattern(R"re(^(SW|KEY|BTN|BUTTON|DIP)(\[\d+\]|\d+)?$)re");
};

const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

std::string_view view(const StringPiece& piece) { return {piece.data(), piece.size()}; }

bool is_ascii_space_or_delimiter(char c) { return c == '"' || c == '\'' || c == ';' || c == '{' || c == '}'; }

// Each comment runs from "--", "//" or "#" to the end of its line; then CR LF becomes LF.
std::string remove_comments(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t line_start = 0;
    while (line_start < text.size()) {
        auto line_end = text.find('\n', line_start);
        const bool has_newline = line_end != std::string_view::npos;
        if (!has_newline) line_end = text.size();
        std::string_view line = text.substr(line_start, line_end - line_start);
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '#' || ((c == '-' || c == '/') && i + 1 < line.size() && line[i + 1] == c)) {
                line = line.substr(0, i);
                break;
            }
        }
        if (has_newline && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.append(line);
        if (has_newline) out += '\n';
        line_start = line_end + 1;
    }
    return out;
}

class AssignmentList {
public:
    void add(std::string_view raw_name, std::string_view raw_pin) {
        std::string name = trim_token_delimiters(raw_name);
        std::string pin = trim_token_delimiters(raw_pin);
        if (name.empty() || pin.empty()) return;
        // (name, normalised pin) pairs already listed; NUL cannot occur in either text's key form.
        std::string key = name;
        key += '\0';
        key += normalize_pin_number(pin);
        if (!seen_.insert(std::move(key)).second) return;
        items_.push_back(PinAssignment{std::move(name), std::move(pin), std::nullopt, false});
    }
    std::vector<PinAssignment>& items() { return items_; }

private:
    std::vector<PinAssignment> items_;
    std::unordered_set<std::string> seen_;
};

template <typename Fn>
void for_each_piece(std::string_view text, char separator, Fn&& fn) {
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        fn(text.substr(start, end - start));
        start = end + 1;
    }
}

void statement_pass(std::string_view text, AssignmentList& list,
                    std::unordered_map<std::string, model::PinDirection>& directions) {
    const Patterns& p = patterns();
    for_each_piece(text, ';', [&](std::string_view piece) {
        if (base::trim_unicode_space(piece).empty()) return;
        const std::string statement = base::collapse_unicode_space(piece);
        StringPiece groups[3];
        if (base::find_at(*p.locate, statement, 0, groups, 3)) {
            list.add(view(groups[1]), view(groups[2]));
            return;
        }
        if (!base::find_at(*p.iobuf, statement, 0, groups, 3)) return;
        const std::string name(view(groups[1]));
        const std::string_view rest = view(groups[2]);
        StringPiece attribute[3];
        if (base::find_at(*p.attribute, rest, 0, attribute, 3)) {
            if (auto direction = direction_from_keyword(view(attribute[2]))) {
                directions[name] = *direction;
                return;
            }
        }
        if (base::find_at(*p.opendrain, rest, 0, nullptr, 0)) directions[name] = model::PinDirection::Bidir;
    });
}

void table_row(std::string_view line, AssignmentList& list) {
    if (line.find_first_of(",\t") == std::string_view::npos) return;
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        auto end = line.find_first_of(",\t", start);
        if (end == std::string_view::npos) end = line.size();
        std::string field = trim_token_delimiters(line.substr(start, end - start));
        if (!field.empty()) fields.push_back(std::move(field));
        start = end + 1;
    }
    if (fields.size() < 2 || is_pin_table_header(fields)) return;
    if (is_package_pin_name(fields[0])) {
        list.add(fields[1], fields[0]);
    } else if (is_package_pin_name(fields[1])) {
        list.add(fields[0], fields[1]);
    }
}

void line_pass(std::string_view text, AssignmentList& list, std::unordered_map<std::string, model::PinDirection>& directions) {
    const Patterns& p = patterns();
    for_each_piece(text, '\n', [&](std::string_view raw_line) {
        if (raw_line.ends_with('\r')) raw_line.remove_suffix(1);
        const std::string_view line = base::trim_unicode_space(raw_line);
        if (line.empty()) return;
        StringPiece groups[4];
        if (base::find_at(*p.report, line, 0, groups, 4)) {
            const std::string name = trim_token_delimiters(view(groups[1]));
            const std::string upper = base::ascii_upper(name);
            if (upper.starts_with("RESERVED") || upper.starts_with("ALTERA_RESERVED")) return;
            list.add(name, view(groups[2]));
            if (auto direction = direction_from_keyword(view(groups[3]))) directions[name] = *direction;
            return;
        }
        if (base::find_at(*p.qsf, line, 0, groups, 3) || base::find_at(*p.xdc, line, 0, groups, 3)) {
            list.add(view(groups[2]), view(groups[1]));
            return;
        }
        if (base::find_at(*p.ucf, line, 0, groups, 3)) {
            list.add(view(groups[1]), view(groups[2]));
            return;
        }
        table_row(line, list);
    });
}

// Whole-token membership in a group of name words.
bool has_token(const std::vector<std::string_view>& tokens, std::initializer_list<std::string_view> group) {
    return std::any_of(tokens.begin(), tokens.end(), [&](std::string_view token) {
        return std::find(group.begin(), group.end(), token) != group.end();
    });
}

}  // namespace

std::string trim_token_delimiters(std::string_view text) {
    std::string_view trimmed = base::trim_unicode_space(text);
    while (!trimmed.empty() && is_ascii_space_or_delimiter(trimmed.front())) trimmed.remove_prefix(1);
    while (!trimmed.empty() && is_ascii_space_or_delimiter(trimmed.back())) trimmed.remove_suffix(1);
    return std::string(base::trim_unicode_space(trimmed));
}

std::string normalize_pin_number(std::string_view text) {
    const std::string upper = base::ascii_upper(trim_token_delimiters(text));
    std::string_view rest = upper;
    while (rest.starts_with("PIN_")) rest.remove_prefix(4);
    return std::string(rest);
}

std::optional<model::PinDirection> direction_from_keyword(std::string_view word) {
    std::string key;
    for (char c : base::ascii_upper(base::trim_unicode_space(word))) {
        if (c != '_' && c != '-') key += c;
    }
    const auto is = [&](std::initializer_list<std::string_view> words) {
        return std::find(words.begin(), words.end(), key) != words.end();
    };
    if (is({"IN", "RX", "INPUT", "RECEIVE"})) return model::PinDirection::Input;
    if (is({"TX", "OUT", "OUTPUT", "DRIVE"})) return model::PinDirection::Output;
    if (is({"INOUT", "BIDIR", "BIDIRECTIONAL", "TRI", "TRISTATE"})) return model::PinDirection::Bidir;
    if (is({"CLK", "CLOCK"})) return model::PinDirection::Clock;
    if (is({"PWR", "VCC", "VDD", "POWER"})) return model::PinDirection::Power;
    if (is({"GND", "VSS", "GROUND"})) return model::PinDirection::Gnd;
    if (is({"NC", "NOCONNECT"})) return model::PinDirection::Nc;
    return std::nullopt;
}

std::optional<model::PinDirection> direction_from_name(std::string_view name) {
    const std::string upper = base::ascii_upper(name);
    const Patterns& p = patterns();
    if (RE2::PartialMatch(upper, *p.led_name)) return model::PinDirection::Output;
    if (RE2::PartialMatch(upper, *p.switch_name)) return model::PinDirection::Input;
    std::vector<std::string_view> tokens;
    std::string_view rest = upper;
    while (!rest.empty()) {
        const auto is_alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
        const auto begin = std::find_if(rest.begin(), rest.end(), is_alnum);
        const auto end = std::find_if_not(begin, rest.end(), is_alnum);
        if (begin != end) tokens.emplace_back(&*begin, static_cast<std::size_t>(end - begin));
        rest.remove_prefix(static_cast<std::size_t>(end - rest.begin()));
    }
    if (has_token(tokens, {"CK", "CLK", "SCL", "TCK", "SCLK", "MCLK", "CLOCK"})) return model::PinDirection::Clock;
    if (has_token(tokens, {"SDA", "MDIO", "GPIO", "SMBDAT"})) return model::PinDirection::Bidir;
    if (has_token(tokens, {"RX", "DI", "DIN", "PRS", "MISO", "IMON", "LOCK", "INPUT", "FAULT", "ALERT", "SENSE",
                           "PRESENT"})) {
        return model::PinDirection::Input;
    }
    if (has_token(tokens,
                  {"TX", "DO", "CS", "EN", "OE", "LD", "GPO", "MOSI", "DOUT", "RESET", "LATCH", "OUTPUT"})) {
        return model::PinDirection::Output;
    }
    return std::nullopt;
}

bool is_pin_table_header(std::span<const std::string> fields) {
    std::string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) joined += ' ';
        joined += fields[i];
    }
    const std::string lower = base::ascii_lower(joined);
    for (std::string_view word : {"signal", "net", "pin", "site", "location"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

bool is_package_pin_name(std::string_view text) { return RE2::PartialMatch(text, *patterns().package_pin); }

std::string join_sorted_texts(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) joined += ", ";
        joined += names[i];
    }
    return joined;
}

Result<std::vector<PinAssignment>, PinAssignmentError> parse_pin_assignments(std::string_view text) {
    const Patterns& p = patterns();
    for (const RE2* pattern : {p.locate.get(), p.qsf.get(), p.xdc.get(), p.ucf.get(), p.report.get(), p.iobuf.get(),
                               p.attribute.get(), p.opendrain.get()}) {
        if (!pattern->ok()) return err(PinAssignmentError{pattern->error()});
    }
    const std::string cleaned = remove_comments(text);
    AssignmentList list;
    std::unordered_map<std::string, model::PinDirection> directions;
    statement_pass(cleaned, list, directions);
    line_pass(cleaned, list, directions);

    std::vector<PinAssignment>& assignments = list.items();
    for (PinAssignment& assignment : assignments) {
        const auto stated = directions.find(assignment.name);
        assignment.direction_from_file = stated != directions.end();
        assignment.direction = assignment.direction_from_file ? std::optional(stated->second)
                                                              : direction_from_name(assignment.name);
    }
    return std::move(assignments);
}

Result<std::vector<PinAssignment>, PinAssignmentError> parse_pin_assignment_file(const std::filesystem::path& path) {
    auto text = platform::read_text_file_limited(path);
    if (!text) return err(PinAssignmentError{std::move(text.error())});
    return parse_pin_assignments(text.value());
}

}  // namespace qv::formats::pins