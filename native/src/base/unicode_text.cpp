/*
 * Trims, removes, folds and splits white space in UTF-8 text by walking it a character at a time.
 * Forward walks step by the length decode_utf8_at returns, which is at least 1, so broken bytes
 * cannot stall them. Such a byte decodes to U+FFFD, which is not white space, and is kept
 * unchanged. Trimming and splitting return views into the caller's text; removing and collapsing
 * build new strings.
 */
#include "base/unicode_text.h"

namespace qv::base {

bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Reads text[i] without a bounds check, so i must be below text.size(); the loops here keep to
// this.
std::pair<char32_t, std::size_t> decode_utf8_at(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return {c, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t min_code = 0;
    // C0 and C1 can begin nothing but overlong forms, and leads from F5 up would pass U+10FFFF, so
    // both fall through to the one-byte U+FFFD result.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, code = c & 0x1F, min_code = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, code = c & 0x0F, min_code = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, code = c & 0x07, min_code = 0x10000;
    } else {
        return {0xFFFD, 1};
    }
    if (i + length > text.size()) return {0xFFFD, 1};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0xFFFD, 1};
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Rejects what the lead byte lets through: E0 80 A0 decodes to 0x20, below 0x800, so it is not
    // taken for a blank.
    if (code < min_code || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, 1};
    return {code, length};
}

namespace {

// Byte length of the white space that ends at `end` (exclusive), walking back one
// character; 0 when the character before `end` is not white space.
std::size_t trailing_space_length(std::string_view text, std::size_t end) {
    // end must be above 0, as the first step back comes before the check for the start of the
    // text.
    std::size_t start = end;
    // Step back to the start of the last character (at most 4 bytes).
    do {
        --start;
    } while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
    auto [code, length] = decode_utf8_at(text, start);
    // A stray continuation byte makes the decoded length fall short of end: for 20 80 the walk
    // stops at 20, whose length 1 does not reach 2, so nothing is trimmed.
    if (start + length != end) return 0;
    return is_unicode_space(code) ? length : 0;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto [code, length] = decode_utf8_at(text, begin);
        if (!is_unicode_space(code)) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t length = trailing_space_length(text, end);
        if (length == 0) break;
        end -= length;
    }
    return text.substr(begin, end - begin);
}

std::string remove_unicode_space(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto [code, length] = decode_utf8_at(text, i);
        if (!is_unicode_space(code)) out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string collapse_unicode_space(std::string_view text) {
    const std::string_view trimmed = trim_unicode_space(text);
    std::string out;
    out.reserve(trimmed.size());
    bool in_space = false;
    for (std::size_t i = 0; i < trimmed.size();) {
        auto [code, length] = decode_utf8_at(trimmed, i);
        if (is_unicode_space(code)) {
            if (!in_space) out += ' ';
            in_space = true;
        } else {
            out.append(trimmed.substr(i, length));
            in_space = false;
        }
        i += length;
    }
    return out;
}

std::vector<std::string_view> split_unicode_space(std::string_view text) {
    std::vector<std::string_view> words;
    // npos stands for no open word; a word still open when the text ends is added after the loop.
    std::size_t word_start = std::string_view::npos;
    for (std::size_t i = 0; i < text.size();) {
        auto [code, length] = decode_utf8_at(text, i);
        if (is_unicode_space(code)) {
            if (word_start != std::string_view::npos) words.push_back(text.substr(word_start, i - word_start));
            word_start = std::string_view::npos;
        } else if (word_start == std::string_view::npos) {
            word_start = i;
        }
        i += length;
    }
    if (word_start != std::string_view::npos) words.push_back(text.substr(word_start));
    return words;
}

bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7F) return true;
        // C1 controls take two bytes in UTF-8, so the second decides: C2 85 is a control, C2 A0
        // (no-break space) is not.
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return true;
        }
    }
    return false;
}

}  // namespace qv::base
