#pragma once
// A text's lines, split at line feeds: each line without its feed, and no empty line after a
// final feed. A carriage return stays where it is; readers of CR LF text drop it themselves.

#include <string_view>
#include <vector>

namespace qv::base {

std::vector<std::string_view> text_lines(std::string_view text);

}  // namespace qv::base
