/*
 * Patterns are rewritten and compiled here, then run against a text by byte offset. Since RE2
 * cannot check a Unicode word boundary itself, the last search takes find_at's candidates one by
 * one and tests the characters around each, using a compiled word class of its own.
 */
#include "base/regex_dialect.h"

#include <memory>

#include "base/unicode_text.h"
#include "base/utf8.h"

namespace qv::base {

std::string unicode_pattern(std::string_view perl) {
    static constexpr std::string_view kSpace =
        R"([\t\n\x0B\f\r \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}])";
    static constexpr std::string_view kDigit = R"(\p{Nd})";
    std::string out;
    bool in_class = false;
    for (std::size_t i = 0; i < perl.size(); ++i) {
        const char c = perl[i];
        // An escape is consumed as a pair, so an escaped bracket does not open or close a class,
        // and an escaped backslash followed by s is not taken for \s. Inside a class the pair is
        // copied unchanged, because a bracketed replacement cannot be nested there.
        if (c == '\\' && i + 1 < perl.size()) {
            const char next = perl[i + 1];
            if (!in_class && next == 's') {
                out += kSpace;
            } else if (!in_class && next == 'w') {
                out += kUnicodeWordClass;
            } else if (!in_class && next == 'd') {
                out += kDigit;
            } else {
                out += c;
                out += next;
            }
            ++i;
            continue;
        }
        if (c == '[' && !in_class) in_class = true;
        else if (c == ']' && in_class) in_class = false;
        out += c;
    }
    return out;
}

// A malformed pattern still yields an object, and with logging off only its ok() tells.
std::unique_ptr<RE2> compile_unicode_pattern(std::string_view perl_pattern) {
    RE2::Options options;
    options.set_max_mem(16 << 20);
    options.set_log_errors(false);
    return std::make_unique<RE2>(unicode_pattern(perl_pattern), options);
}

bool find_at(const RE2& pattern, std::string_view text, std::size_t start, re2::StringPiece* groups, int count) {
    if (start > text.size()) return false;
    // The whole text is passed with an offset, not a substring, so anchors still see what precedes
    // start and the groups point into text.
    return pattern.Match(re2::StringPiece(text.data(), text.size()), start, text.size(), RE2::UNANCHORED, groups,
                         count);
}

namespace {

bool is_unicode_word_char(char32_t code_point) {
    // Compiled on the first call and shared by later ones.
    static const std::unique_ptr<RE2> word = [] {
        RE2::Options options;
        options.set_log_errors(false);
        return std::make_unique<RE2>(std::string(kUnicodeWordClass), options);
    }();
    std::string encoded;
    append_utf8(encoded, code_point);
    return RE2::FullMatch(encoded, *word);
}

// The code point that ends at byte `end`, or U+FFFD when the bytes there are not UTF-8.
char32_t code_point_before(std::string_view text, std::size_t end) {
    // Backs up over continuation bytes, at most to four bytes before end, then decodes forwards.
    // For é (C3 A9) with end 2 it steps from 1 to 0 and decodes two bytes, which meet end. The
    // caller guarantees that end is at least 1.
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const auto [code, length] = decode_utf8_at(text, start);
    return start + length == end ? code : 0xFFFD;
}

}  // namespace

bool is_unicode_word_boundary(std::string_view text, std::size_t at) {
    // The range tests come first because they guard the decoding; an offset beyond the text gives
    // false.
    const bool word_before = at > 0 && at <= text.size() && is_unicode_word_char(code_point_before(text, at));
    const bool word_after = at < text.size() && is_unicode_word_char(decode_utf8_at(text, at).first);
    return word_before != word_after;
}

bool find_between_word_boundaries(const RE2& pattern, std::string_view text, std::size_t start,
                                  re2::StringPiece* groups, int count, bool boundary_at_end) {
    while (find_at(pattern, text, start, groups, count)) {
        const auto begin = static_cast<std::size_t>(groups[0].data() - text.data());
        const std::size_t end = begin + groups[0].size();
        if (is_unicode_word_boundary(text, begin) && (!boundary_at_end || is_unicode_word_boundary(text, end)))
            return true;
        if (begin >= text.size()) return false;
        // Resumes one character after the failed match's start, not after its end, so overlapping
        // candidates are not skipped. Seeking net in "xnet net", the match at 1 fails because x
        // precedes it, and the next, at 5, is accepted.
        start = begin + decode_utf8_at(text, begin).second;
    }
    return false;
}

}  // namespace qv::base
