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

// True when the characters on either side of byte `at` differ in being word characters (the
// class above); the text's ends count as non-word. Bytes that are not UTF-8 are non-word.
bool is_unicode_word_boundary(std::string_view text, std::size_t at);

// find_at for a pattern framed by Unicode \b: the leftmost match whose start (and, when asked, end)
// stands at a word boundary. RE2's own \b is ASCII only, so the frame is checked here and a match
// that fails it is searched again one character on. Exact for patterns that can match only one
// way from a given start, as keyword patterns do; `count` is at least 1.
bool find_between_word_boundaries(const RE2& pattern, std::string_view text, std::size_t start,
                                  re2::StringPiece* groups, int count, bool boundary_at_end);

}  // namespace qv::base