#pragma once
// The terminal's screen buffer: a line model, not a character grid. Received bytes become styled
// lines; colour and bold codes style the text, every other escape sequence disappears, and CR,
// LF, BS and TAB get simple line meanings. Finished lines form a ring of at most `max_lines`.
// UI thread only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qv::terminal {

enum class TerminalColorKind : std::uint8_t { Default = 0, Indexed = 1, Rgb = 2 };

struct TerminalColor {
    TerminalColorKind kind = TerminalColorKind::Default;
    std::uint8_t index = 0;  // Indexed
    std::uint8_t red = 0, green = 0, blue = 0;  // Rgb

    static TerminalColor indexed(std::uint8_t i) { return {TerminalColorKind::Indexed, i, 0, 0, 0}; }
    static TerminalColor rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {TerminalColorKind::Rgb, 0, r, g, b}; }
    bool operator==(const TerminalColor& o) const {
        if (kind != o.kind) return false;
        if (kind == TerminalColorKind::Indexed) return index == o.index;
        if (kind == TerminalColorKind::Rgb) return red == o.red && green == o.green && blue == o.blue;
        return true;
    }
};

struct TerminalStyle {
    bool bold = false;
    bool faint = false;
    bool local_echo = false;  // text the user sent, echoed
    TerminalColor color;
    bool operator==(const TerminalStyle&) const = default;
};

struct StyleSpan {
    std::size_t start = 0;  // byte offset into the line's text
    TerminalStyle style;
    bool operator==(const StyleSpan&) const = default;
};

struct TerminalLine {
    std::string text;
    std::vector<StyleSpan> spans;  // increasing `start`
    std::uint64_t time_ms = 0;     // when the line began, ms since 1970
    bool is_status = false;        // pushed by the application (connect, disconnect)
};

enum class EscapeState : std::uint8_t { Ground = 0, Escape = 1, Csi = 2, Osc = 3, OscEscape = 4 };

inline constexpr std::size_t kDefaultMaxLines = 20000;
inline constexpr std::size_t kCsiParameterCap = 32;
inline constexpr std::size_t kLineSplitBytes = 4095;

struct TerminalScreen {
    std::deque<TerminalLine> lines;  // finished lines, oldest first
    TerminalLine current_line;
    std::string utf8_carry;
    EscapeState escape_state = EscapeState::Ground;
    std::string csi_parameters;
    std::size_t max_lines = kDefaultMaxLines;
    TerminalStyle style;
    bool cr_pending = false;
};

void terminal_feed_bytes(TerminalScreen& screen, std::string_view block, std::uint64_t now_ms);
void terminal_feed_char(TerminalScreen& screen, char32_t c, std::uint64_t now_ms);
void terminal_put_char(TerminalScreen& screen, char32_t c, const TerminalStyle& style, std::uint64_t now_ms);
void terminal_push_line(TerminalScreen& screen, std::string text, std::uint64_t now_ms);
void push_scrollback_line(TerminalScreen& screen, TerminalLine line);
void terminal_backspace(TerminalLine& line);
void clear_terminal_scrollback(TerminalScreen& screen);
// Ends the current line as a line feed does.
void finish_current_line(TerminalScreen& screen, std::uint64_t now_ms);

// Lines of the screen as shown: finished lines plus the current one when it holds text.
std::size_t terminal_visible_line_count(const TerminalScreen& screen);
// Every finished line, then the current line when not empty, joined by line feeds.
std::string terminal_all_text(const TerminalScreen& screen);

}  // namespace qv::terminal
