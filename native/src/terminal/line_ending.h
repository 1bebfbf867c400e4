#pragma once
// What the command line appends to each command.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace qv::terminal {

enum class LineEnding : std::uint8_t { CrLf = 0, Lf = 1, Cr = 2, None = 3 };

inline constexpr std::array<LineEnding, 4> kLineEndings = {LineEnding::CrLf, LineEnding::Lf, LineEnding::Cr, LineEnding::None};

std::string_view line_ending_name(LineEnding ending);   // "cr_lf", "lf", "cr", "none"
std::string_view line_ending_bytes(LineEnding ending);  // "\r\n", "\n", "\r", ""
std::string_view line_ending_label(LineEnding ending);  // "CR LF", "LF", "CR", "None"

// The stored name back; any other text is refused with the JSON reader's wording.
Result<LineEnding, std::string> line_ending_from_name(std::string_view name);

}  // namespace qv::terminal
