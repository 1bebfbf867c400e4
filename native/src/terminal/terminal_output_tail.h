#pragma once
// The received text an agent reads back: the newest screen lines, at most 64 KiB, then the last
// few lines of that. The application's own status lines are left out.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "terminal/terminal_screen.h"

namespace qv::terminal {

inline constexpr std::size_t kOutputTailMaxBytes = 65536;
inline constexpr std::uint64_t kOutputTailMaxLines = 1000;

// The last `limit` received lines (limit clamped to 1..1000), oldest first, joined with "\n";
// the empty text when nothing was received.
std::string terminal_output_tail(const TerminalScreen& screen, std::uint64_t limit);
// The two halves of it: the newest received lines (at most kOutputTailMaxLines, oldest first),
// and the last `limit` of them joined.
std::vector<std::string> terminal_output_lines(const TerminalScreen& screen);
std::string terminal_output_tail(std::span<const std::string> lines, std::uint64_t limit);

}  // namespace qv::terminal
