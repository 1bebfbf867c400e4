#pragma once
// Reading the words and numbers of OpenOCD's Tcl replies, which separate them by blanks and line
// ends and write hexadecimal with or without "0x"; and which outside words may stand in a command.

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace qv::backends::openocd_tcl {

// True when `text` can stand as one word of an OpenOCD command as it is: letters, digits and
// . _ / + - only (an interface file's path, a USB serial number), not empty and not starting
// with '-'. Anything else ([ ] $ ; braces, quotes, blanks) Tcl would read as more than a word.
bool is_plain_word(std::string_view text);

// `text` without leading and trailing blanks and line ends.
std::string_view trimmed(std::string_view text);

// The words of `text`, split on blanks and line ends.
std::vector<std::string_view> words_of(std::string_view text);

// The whole of `text` as a number in `base`; nothing when any character is not a digit.
template <typename T>
std::optional<T> reply_number(std::string_view text, int base) {
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace qv::backends::openocd_tcl
