#pragma once
// The design-file readers' patterns are written in the Perl dialect with Unicode classes.
// RE2 (linear time on any input) reads \s, \w and \d as ASCII only, so the patterns are
// translated to explicit Unicode classes before they are compiled.

#include <re2/re2.h>

#include <memory>
#include <string>
#include <string_view>

namespace qv::base {

// Unicode word characters (letters, marks, decimal and letter numbers, connector
// punctuation, joiners) and their complement, for use inside other patterns.
inline constexpr std::string_view kUnicodeWordClass = R"([\pL\p{Nl}\pM\p{Nd}\p{Pc}\x{200C}\x{200D}])";
inline constexpr std::string_view kUnicodeNonWordClass = R"([^\pL\p{Nl}\pM\p{Nd}\p{Pc}\x{200C}\x{200D}])";

// Rewrites \s, \w and \d outside character classes as Unicode classes.
std::string unicode_pattern(std::string_view perl_pattern);

// Compiles a translated pattern once, with a DFA budget (16 MiB) that keeps searches over
// multi-megabyte files in the fast automaton.
std::unique_ptr<RE2> compile_unicode_pattern(std::string_view perl_pattern);

// Groups of the leftmost match at or after `start`; `groups` must hold `count` views.
bool find_at(const RE2& pattern, std::string_view text, std::size_t start, re2::StringPiece* groups, int count);

}  // namespace qv::base