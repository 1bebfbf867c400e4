/*
 * Extracts the newest received text of a screen in two stages. The first walks backwards from the
 * current line, gathering views until the byte cap is reached, then joins them oldest first and
 * splits the result into lines. The second joins the last few of those lines. The views point into
 * the screen, which therefore must not change until they have been joined.
 */
#include "terminal/terminal_output_tail.h"

#include "base/utf8.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace qv::terminal {
namespace {

// The newest non-status lines whose joined size stays within the byte cap, newest first; the
// line that would cross the cap keeps only its tail, starting on a character boundary.
std::vector<std::string_view> newest_pieces(const TerminalScreen& screen) {
    std::vector<std::string_view> pieces;
    std::size_t size = 0;
    bool full = false;
    const auto take = [&](const TerminalLine& line) {
        if (full || line.is_status) return;
        // Counts the line feed that will later join this piece to the newer one.
        const std::size_t joiner = pieces.empty() ? 0 : 1;
        const std::string_view text = line.text;
        if (size + joiner + text.size() <= kOutputTailMaxBytes) {
            pieces.push_back(text);
            size += joiner + text.size();
            return;
        }
        full = true;
        // With 65530 bytes held and a 100-byte line, the joiner leaves room for 5, so the cut
        // starts at byte 95. The min matters when the cap is already used up: 65536 plus a joiner
        // would otherwise wrap below zero.
        const std::size_t room = kOutputTailMaxBytes - std::min(kOutputTailMaxBytes, size + joiner);
        std::size_t start = text.size() - room;
        while (start < text.size() && base::is_utf8_continuation(text[start])) ++start;
        if (start < text.size()) pieces.push_back(text.substr(start));
    };
    // An empty current line is passed over, because it only means that the last line was finished.
    if (!screen.current_line.text.empty()) take(screen.current_line);
    for (auto line = screen.lines.rbegin(); line != screen.lines.rend() && !full; ++line) take(*line);
    return pieces;
}

}  // namespace

std::string terminal_output_tail(const TerminalScreen& screen, std::uint64_t limit) {
    return terminal_output_tail(terminal_output_lines(screen), limit);
}

std::vector<std::string> terminal_output_lines(const TerminalScreen& screen) {
    auto pieces = newest_pieces(screen);
    std::string joined;
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece) {
        if (piece != pieces.rbegin()) joined += '\n';
        joined.append(*piece);
    }

    std::vector<std::string> lines;
    std::string_view rest = joined;
    // Blank lines between others survive, but a line feed at the very end adds no entry: "a", LF,
    // LF, "b" gives three lines, "a", LF only one.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // Only the last kOutputTailMaxLines can ever be asked for.
    if (lines.size() > kOutputTailMaxLines)
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kOutputTailMaxLines));
    return lines;
}

std::string terminal_output_tail(std::span<const std::string> lines, std::uint64_t limit) {
    const std::uint64_t wanted = std::clamp<std::uint64_t>(limit, 1, kOutputTailMaxLines);
    // With 5 lines and a limit of 2 the copy starts at index 3; a limit of 0 counts as 1.
    const std::size_t first = lines.size() > wanted ? lines.size() - static_cast<std::size_t>(wanted) : 0;
    std::string tail;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (i != first) tail += '\n';
        tail.append(lines[i]);
    }
    return tail;
}

}  // namespace qv::terminal
