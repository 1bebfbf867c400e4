#include "base/regex_dialect.h"

#include <memory>

namespace qv::base {

std::string unicode_pattern(std::string_view perl) {
    static constexpr std::string_view kSpace =
        R"([\t\n\x0B\f\r \x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}])";
    static constexpr std::string_view kDigit = R"(\p{Nd})";
    std::string out;
    bool in_class = false;
    for (std::size_t i = 0; i < perl.size(); ++i) {
        const char c = perl[i];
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

std::unique_ptr<RE2> compile_unicode_pattern(std::string_view perl_pattern) {
    RE2::Options options;
    options.set_max_mem(16 << 20);
    options.set_log_errors(false);
    return std::make_unique<RE2>(unicode_pattern(perl_pattern), options);
}

bool find_at(const RE2& pattern, std::string_view text, std::size_t start, re2::StringPiece* groups, int count) {
    if (start > text.size()) return false;
    return pattern.Match(re2::StringPiece(text.data(), text.size()), start, text.size(), RE2::UNANCHORED, groups,
                         count);
}

}  // namespace qv::base