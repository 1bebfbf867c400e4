/*
 * Turns macro text into a list of steps, line by line. The outer loop trims and counts the lines
 * and skips blanks and comments; parse_line splits off the command word and builds a step from the
 * rest with the helpers for quoted text, numbers and waits. The helpers signal failure by an empty
 * optional, parse_line turns that into a message, and the first message ends the parse with its
 * line number in front.
 */
#include "terminal/macro_parser.h"

#include "base/ascii_text.h"
#include "base/decimal.h"
#include "base/unicode_text.h"

#include <limits>

namespace qv::terminal {
namespace {

constexpr std::uint64_t kDefaultWaitMs = 30000;

// A missing timeout means 30000 ms, but an explicit 0 is refused just like text that is not a
// number.
std::optional<std::uint64_t> parse_wait_timeout(std::string_view rest) {
    rest = base::trim_unicode_space(rest);
    if (rest.empty()) return kDefaultWaitMs;
    const auto value = parse_macro_number(rest);
    if (!value || *value == 0) return std::nullopt;
    return value;
}

std::optional<ExpectStep> parse_wait(std::string_view argument) {
    if (argument.empty() || (argument.front() != '\'' && argument.front() != '"')) return std::nullopt;
    const char quote = argument.front();
    // The first quote of the opening kind ends the pattern; there is no escape, but the other kind
    // may stand inside. For 'a"b' 500 the closing quote is at index 4, so the pattern is a"b and "
    // 500" is left for the timeout.
    const auto close = argument.find(quote, 1);
    // An empty pattern is refused because a search for it would match at once.
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    const auto timeout = parse_wait_timeout(argument.substr(close + 1));
    if (!timeout) return std::nullopt;
    return ExpectStep{*timeout, std::string(argument.substr(1, close - 1))};
}

// The step of one non-blank, non-comment line, or the message of the table.
Result<TerminalStep, std::string> parse_line(std::string_view line) {
    // The word ends at the first Unicode space, which may take several bytes, so the scan moves by
    // whole characters.
    std::size_t split = 0;
    while (split < line.size()) {
        const auto [c, length] = base::decode_utf8_at(line, split);
        if (base::is_unicode_space(c)) break;
        split += length;
    }
    const std::string_view word = line.substr(0, split);
    std::string_view argument;
    // A line without a separator, such as "end", leaves the argument empty.
    if (split < line.size()) {
        const auto [c, length] = base::decode_utf8_at(line, split);
        (void)c;
        argument = base::trim_unicode_space(line.substr(split + length));
    }
    const std::string command = base::ascii_lower(word);

    if (command == "send" || command == "sendln") {
        auto text = strip_matching_quotes(argument);
        if (!text) return err(std::string("send requires quoted text"));
        return TerminalStep{SendStep{std::move(*text), command == "sendln"}};
    }
    if (command == "wait") {
        auto step = parse_wait(argument);
        if (!step) return err(std::string("wait requires quoted text and an optional timeout in milliseconds"));
        return TerminalStep{std::move(*step)};
    }
    // The three words pass their number on unscaled, so "pause 5" and "mpause 5" give the same
    // step.
    if (command == "pause" || command == "mpause" || command == "delay") {
        const auto ms = parse_macro_number(argument);
        if (!ms) return err(std::string("invalid delay"));
        return TerminalStep{DelayStep{*ms}};
    }
    // These become plain messages. The word is used as typed, not in lower case, and the argument
    // needs no quotes.
    if (command == "logopen" || command == "logclose") {
        return TerminalStep{MessageStep{"Macro " + std::string(word) + ": " + std::string(argument)}};
    }
    if (command == "logwrite" || command == "messagebox") {
        auto text = strip_matching_quotes(argument);
        if (!text) return err(std::string("log command requires quoted text"));
        return TerminalStep{MessageStep{std::move(*text)}};
    }
    if (command == "end" || command == "stop" || command == "exit") return TerminalStep{EndStep{}};
    return err("unsupported Tera Term command '" + command + "'");
}

}  // namespace

std::optional<std::string> strip_matching_quotes(std::string_view text) {
    text = base::trim_unicode_space(text);
    // A lone quote would match itself as first and last character, so two characters are the
    // minimum; the test also keeps front() and back() off an empty text.
    if (text.size() < 2) return std::nullopt;
    const char first = text.front();
    if ((first == '"' || first == '\'') && text.back() == first) return std::string(text.substr(1, text.size() - 2));
    return std::nullopt;
}

std::optional<std::uint64_t> parse_macro_number(std::string_view text) { return base::decimal_value(text); }

Result<std::vector<TerminalStep>, std::string> parse_macro_steps(std::string_view text) {
    std::vector<TerminalStep> steps;
    std::size_t line_number = 0;
    while (true) {
        // Skipped lines are counted too, so the number in an error is the line's place in the
        // macro text.
        ++line_number;
        const auto newline = text.find('\n');
        // Trimming also removes the "\r" that a CR LF line ending leaves before the newline.
        const std::string_view line = base::trim_unicode_space(text.substr(0, newline));
        if (!line.empty() && line.front() != '#' && line.front() != ';') {
            auto step = parse_line(line);
            if (!step.ok()) return err("Line " + std::to_string(line_number) + ": " + step.error());
            steps.push_back(std::move(step.value()));
        }
        if (newline == std::string_view::npos) break;
        text.remove_prefix(newline + 1);
    }
    return steps;
}

}  // namespace qv::terminal
