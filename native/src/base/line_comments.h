#pragma once
// Cutting the comment off each line of a text, for formats whose comments run to the end of
// their line.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::base {

// Where a line's comment starts, or npos when it has none.
using CommentStart = std::size_t (*)(std::string_view line);

// The text with each line cut where its comment starts; then a CR LF pair becomes LF (a lone
// carriage return stays, and so does a line break's absence at the end).
std::string cut_line_comments(std::string_view text, CommentStart comment_start);

}  // namespace qv::base
