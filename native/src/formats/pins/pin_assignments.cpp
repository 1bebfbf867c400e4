/*
 * Turns the text of a constraint or report file into pin assignments. parse_pin_assignments checks
 * that the readers' patterns were built, cuts the comments, refuses a NUL and lets
 * read_pin_formats fill a PinCollector, whose finish gives the list. read_pin_assignment_import
 * runs that parse first and then hands the same text to skipped_pin_lines, which goes through it
 * again line by line. The trimming, normalising and direction helpers keep no state of their own;
 * calls share just the compiled patterns.
 */
#include "formats/pins/pin_assignments.h"

#include "base/ascii_text.h"
#include "base/line_comments.h"
#include "base/regex_dialect.h"
#include "base/unicode_text.h"
#include "formats/pins/pin_collector.h"
#include "formats/pins/pin_formats.h"
#include "platform/text_files.h"

#include <algorithm>

namespace qv::formats::pins {

namespace {

// The helpers' patterns; each format's own patterns live in its reader.
struct Patterns {
    // Matches whole texts such as "B7", "PIN_AB12" or "PL12A". The shape alone does not set a pin
    // apart from a signal: "LED0" is three letters and a digit, so it matches too.
    std::unique_ptr<RE2> package_pin = base::compile_unicode_pattern(R"re((?i)^(PIN_)?[A-Z]{1,3}\d+[A-Z]?$|^[PTBLR][A-Z]\d+[A-Z]?$)re");
    std::unique_ptr<RE2> led_name = base::compile_unicode_pattern(R"re(^(LED|LEDR|LEDG)(\[\d+\]|\d+)?$)re");
    std::unique_ptr<RE2> switch_name = base::compile_unicode_pattern(R"re(^(SW|KEY|BTN|BUTTON|DIP)(\[\d+\]|\d+)?$)re");
};

// Compiled once, on the first call, and kept until the program ends, so the reference stays valid.
const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

bool is_token_delimiter(char c) { return c == '"' || c == '\'' || c == ';' || c == '{' || c == '}'; }

// Each comment runs from "--", "//" or "#" to the end of its line; then CR LF becomes LF.
std::string remove_comments(std::string_view text) {
    return base::cut_line_comments(text, [](std::string_view line) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            // A lone '-' or '/' belongs to the text, as in "-to" or "a/b"; it takes a doubled one
            // to start a comment. The length test keeps i + 1 inside the line.
            if (c == '#' || ((c == '-' || c == '/') && i + 1 < line.size() && line[i + 1] == c)) return i;
        }
        return std::string_view::npos;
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
    // The delimiters go in one run from each end, so {"A1"} gives A1, while a space between two
    // delimiters ends the run.
    std::string_view trimmed = base::trim_unicode_space(text);
    while (!trimmed.empty() && is_token_delimiter(trimmed.front())) trimmed.remove_prefix(1);
    while (!trimmed.empty() && is_token_delimiter(trimmed.back())) trimmed.remove_suffix(1);
    return std::string(base::trim_unicode_space(trimmed));
}

std::string normalize_pin_number(std::string_view text) {
    // Upper case comes before the prefix test, so "pin_a1" and "PIN_A1" both give "A1".
    const std::string upper = base::ascii_upper(trim_token_delimiters(text));
    std::string_view rest = upper;
    while (rest.starts_with("PIN_")) rest.remove_prefix(4);
    return std::string(rest);
}

std::optional<model::PinDirection> direction_from_keyword(std::string_view word) {
    std::string key;
    for (char c : base::ascii_upper(base::trim_unicode_space(word))) {
        // Dropping '_' and '-' lets "tri-state" meet TRISTATE and "NO_CONNECT" meet NOCONNECT. A
        // space inside the word stays, and such a word matches nothing.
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

// The first rule that fits decides: whole LED and switch names, then clock, bidirectional, input
// and output words. "SPI_CLK_EN" is therefore a clock, although EN is an output word.
std::optional<model::PinDirection> direction_from_name(std::string_view name) {
    const std::string upper = base::ascii_upper(name);
    const Patterns& p = patterns();
    if (RE2::PartialMatch(upper, *p.led_name)) return model::PinDirection::Output;
    if (RE2::PartialMatch(upper, *p.switch_name)) return model::PinDirection::Input;
    // Tokens are runs of letters and digits, held as views into upper, which must outlive them.
    // "I2C_SDA[1]" gives I2C, SDA and 1; "CLK50" stays one token and so does not count as CLK.
    std::vector<std::string_view> tokens;
    std::string_view rest = upper;
    while (!rest.empty()) {
        const auto is_alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
        const auto begin = std::find_if(rest.begin(), rest.end(), is_alnum);
        const auto end = std::find_if_not(begin, rest.end(), is_alnum);
        // When only separators are left, begin equals the end of rest and must not be
        // dereferenced; the next line then empties rest and the loop stops.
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
        // The space keeps a word from forming across two fields: "pi" and "n" do not make "pin".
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

// Takes its own copy, so sorting leaves the caller's order alone. Duplicates stay, and an empty
// list gives an empty text.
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
    // A pattern that failed to build matches nothing, so without this check a broken reader would
    // look like a file without pins.
    for (const PinFormatReader& reader : pin_format_readers()) {
        if (auto error = reader.pattern_error()) return err(PinAssignmentError{std::move(*error)});
    }
    const std::string statements = remove_comments(text);
    // A NUL would be cut from or kept inside a name unseen; no constraint or report file has one.
    if (statements.find('\0') != std::string::npos) return err(PinAssignmentError{std::string(kNulByteText)});
    PinCollector found;
    read_pin_formats(statements, found);
    return std::move(found).finish();
}

Result<std::vector<PinAssignment>, PinAssignmentError> parse_pin_assignment_file(const std::filesystem::path& path) {
    auto text = platform::read_text_file_limited(path);
    if (!text) return err(PinAssignmentError{std::move(text.error())});
    return parse_pin_assignments(text.value());
}

std::vector<SkippedPinLine> skipped_pin_lines(std::string_view text) {
    const std::string statements = remove_comments(text);
    std::vector<SkippedPinLine> skipped;
    const std::string_view all = statements;
    // The number steps in the loop header, so blank lines and lines left by continue are counted
    // too. For "a", a line feed and "b", start goes 0, 2, 4 and stops beyond the size of 3.
    for (std::size_t start = 0, number = 1; start < all.size(); ++number) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        const std::string_view line = base::trim_unicode_space(all.substr(start, end - start));
        start = end + 1;
        const std::string lower = base::ascii_lower(line);
        const bool worded_as_location = lower.find("set_location_assignment") != std::string::npos ||
                                        lower.find("package_pin") != std::string::npos ||
                                        (lower.starts_with("net ") && lower.find(" loc") != std::string::npos);
        if (!worded_as_location) continue;
        // Each line gets a fresh collector: a shared one would drop a pair repeated from an
        // earlier line, and the repeat would then be listed as unreadable.
        PinCollector found;
        read_pin_formats(line, found);
        if (std::move(found).finish().empty()) skipped.push_back({number, std::string(line)});
    }
    return skipped;
}

Result<PinAssignmentImport, PinAssignmentError> read_pin_assignment_import(const std::filesystem::path& path) {
    auto text = platform::read_text_file_limited(path);
    if (!text) return err(PinAssignmentError{std::move(text.error())});
    // This has to succeed before skipped_pin_lines runs, which checks neither the patterns nor NUL
    // bytes and would list good lines as skipped if their reader's pattern had not been built.
    auto entries = parse_pin_assignments(text.value());
    if (!entries) return err(std::move(entries.error()));
    if (entries.value().empty()) return err(PinAssignmentError{path.string() + " holds no pin assignments"});
    return PinAssignmentImport{std::move(entries.value()), skipped_pin_lines(text.value())};
}

}  // namespace qv::formats::pins
