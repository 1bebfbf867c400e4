// The screen buffer's byte and character handling: UTF-8 decoding with carry, the escape parser
// (CSI with SGR colours and erase-in-line, OSC swallowed) and the line operations.
#include "terminal/terminal_screen.h"

#include "base/utf8.h"
#include "terminal/csi_parameters.h"
#include "terminal/utf8_stream.h"

#include <algorithm>

namespace qv::terminal {
namespace {

// Limits instead of wrapping: 300 becomes 255, where a plain cast would give 44.
std::uint8_t clamp_byte(unsigned v) { return static_cast<std::uint8_t>(std::min(v, 255u)); }

// The arguments of 38 (or 48) at `j`; returns the index of the last piece consumed.
std::size_t extended_color(const std::vector<std::optional<unsigned>>& p, std::size_t j, TerminalColor* out) {
    // Without a selector only the 38 or 48 itself is consumed, and the caller goes on with the
    // next piece.
    if (j + 1 >= p.size() || !p[j + 1]) return j;
    if (*p[j + 1] == 5) {
        if (j + 2 < p.size() && p[j + 2] && out) *out = TerminalColor::indexed(clamp_byte(*p[j + 2]));
        // For 38;5;196 this is the index of 196, and the caller's ++j steps past it. On a cut-off
        // sequence it may lie beyond the end, which simply ends the caller's loop.
        return j + 2;
    }
    if (*p[j + 1] == 2) {
        // A missing component leaves the colour as it was, yet the pieces are still consumed.
        const bool all = j + 4 < p.size() && p[j + 2] && p[j + 3] && p[j + 4];
        if (all && out) *out = TerminalColor::rgb(clamp_byte(*p[j + 2]), clamp_byte(*p[j + 3]), clamp_byte(*p[j + 4]));
        return j + 4;
    }
    return j;
}

// Codes act in order on the running style, so "0;1;31" resets, sets bold, then picks colour index
// 1. Pieces without a value and unhandled codes change nothing.
void apply_sgr(TerminalStyle& style, std::string_view parameters) {
    const auto p = csi_parameters(parameters);
    for (std::size_t j = 0; j < p.size(); ++j) {
        if (!p[j]) continue;
        const unsigned code = *p[j];
        if (code == 0) {
            style.bold = style.faint = style.local_echo = false;
            style.color = {};
        } else if (code == 1) {
            style.bold = true;
        } else if (code == 2) {
            style.faint = true;
        } else if (code == 22) {
            style.bold = style.faint = false;
        } else if (code >= 30 && code <= 37) {
            style.color = TerminalColor::indexed(static_cast<std::uint8_t>(code - 30));
        } else if (code == 39) {
            style.color = {};
        } else if (code >= 90 && code <= 97) {
            // 90 to 97 map to indices 8 to 15, directly after the eight of 30 to 37.
            style.color = TerminalColor::indexed(static_cast<std::uint8_t>(code - 82));
        } else if (code == 38) {
            j = extended_color(p, j, &style.color);
        } else if (code == 48) {
            // Background colours are not kept, but their arguments must be skipped: in 48;5;1 the
            // final 1 would otherwise switch on bold.
            j = extended_color(p, j, nullptr);
        }
    }
}

void erase_in_line(TerminalScreen& screen, std::string_view parameters) {
    // Without a cursor column, erasing to the line's end means nothing mid-line.
    if (screen.cr_pending || !(parameters.empty() || parameters == "0")) {
        screen.current_line.text.clear();
        screen.current_line.spans.clear();
    }
}

bool is_dropped_control(char32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// Counts the bytes that start a character, so a two-byte letter is one column for the tab stops.
std::size_t char_count(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char b) {
        return !base::is_utf8_continuation(b);
    }));
}

void feed_ground(TerminalScreen& screen, char32_t c, std::uint64_t now_ms) {
    switch (c) {
        case 0x08:
            // After a CR the position is already the line's start, so there is nothing to step
            // back over.
            if (!screen.cr_pending) terminal_backspace(screen.current_line);
            return;
        case 0x09: {
            // Fills up to the next multiple of 8: after 3 characters 5 spaces, after 8 another 8.
            // After a CR the count starts at column 0, as the first space clears the old text. The
            // number is fixed before the loop because each space lengthens the line.
            const std::size_t n = screen.cr_pending ? 8 : 8 - char_count(screen.current_line.text) % 8;
            for (std::size_t i = 0; i < n; ++i) terminal_put_char(screen, U' ', screen.style, now_ms);
            return;
        }
        case 0x0A:
            screen.cr_pending = false;
            finish_current_line(screen, now_ms);
            return;
        // The text stays until the next character is put: "50%", CR, "60%" ends as "60%", while
        // "ok", CR, LF still finishes the line as "ok".
        case 0x0D: screen.cr_pending = true; return;
        case 0x1B: screen.escape_state = EscapeState::Escape; return;
        default: break;
    }
    if (is_dropped_control(c)) return;
    terminal_put_char(screen, c, screen.style, now_ms);
}

void feed_csi(TerminalScreen& screen, char32_t c) {
    // A character in this range ends the sequence. Only m and K have an effect; other endings are
    // consumed silently.
    if (c >= 0x40 && c <= 0x7E) {
        screen.escape_state = EscapeState::Ground;
        if (c == U'm') apply_sgr(screen.style, screen.csi_parameters);
        if (c == U'K') erase_in_line(screen, screen.csi_parameters);
        screen.csi_parameters.clear();
        return;
    }
    // Bounds what a sequence that never ends can collect. Once 32 bytes are held, the next
    // character that does not end it drops it, and what follows is ordinary text again.
    if (screen.csi_parameters.size() >= kCsiParameterCap) {
        // Over-long: abandoned, and this character goes with it.
        screen.escape_state = EscapeState::Ground;
        screen.csi_parameters.clear();
        return;
    }
    base::append_utf8(screen.csi_parameters, c);
}

}  // namespace

void terminal_feed_bytes(TerminalScreen& screen, std::string_view block, std::uint64_t now_ms) {
    // The carry lives in the screen, so a character cut by a block boundary can be completed by
    // the next block.
    decode_utf8_stream(screen.utf8_carry, block, [&](char32_t c) { terminal_feed_char(screen, c, now_ms); });
}

// One character moves the parser by one step, and the state is kept in the screen, so an escape
// sequence may be spread over several blocks.
void terminal_feed_char(TerminalScreen& screen, char32_t c, std::uint64_t now_ms) {
    switch (screen.escape_state) {
        case EscapeState::Ground: feed_ground(screen, c, now_ms); return;
        case EscapeState::Escape:
            if (c == U'[') {
                screen.escape_state = EscapeState::Csi;
                screen.csi_parameters.clear();
            } else {
                // Any other character after ESC is consumed with it, as in ESC 7.
                screen.escape_state = c == U']' ? EscapeState::Osc : EscapeState::Ground;
            }
            return;
        case EscapeState::Csi: feed_csi(screen, c); return;
        case EscapeState::Osc:
            if (c == 0x07) screen.escape_state = EscapeState::Ground;
            if (c == 0x1B) screen.escape_state = EscapeState::OscEscape;
            return;
        // ESC and whatever follows it end the OSC string, which covers the usual terminator ESC
        // backslash; BEL ends it above.
        case EscapeState::OscEscape: screen.escape_state = EscapeState::Ground; return;
    }
}

void finish_current_line(TerminalScreen& screen, std::uint64_t now_ms) {
    TerminalLine line = std::move(screen.current_line);
    // A line with text keeps the time of its first character; a blank one gets the time it was
    // ended.
    if (line.text.empty()) line.time_ms = now_ms;
    screen.current_line = TerminalLine{{}, {}, now_ms, false};
    push_scrollback_line(screen, std::move(line));
}

// Adds one character with its style. A pending CR first clears the line; otherwise a line already
// holding 4096 bytes or more is finished and the character opens a new one, so a stream without
// line feeds cannot grow one line without end.
void terminal_put_char(TerminalScreen& screen, char32_t c, const TerminalStyle& style, std::uint64_t now_ms) {
    TerminalLine& line = screen.current_line;
    if (screen.cr_pending) {
        screen.cr_pending = false;
        line.text.clear();
        line.spans.clear();
        line.time_ms = now_ms;
    } else if (line.text.size() > kLineSplitBytes) {
        finish_current_line(screen, now_ms);
    }
    TerminalLine& target = screen.current_line;
    if (target.text.empty()) target.time_ms = now_ms;
    const TerminalStyle& last = target.spans.empty() ? TerminalStyle{} : target.spans.back().style;
    // A span is stored only where the style changes, and text before the first span has the
    // default style. Plain "ab" then bold "c" gives one span at 2; a plain "d" after it adds
    // another at 3.
    if (!(last == style)) target.spans.push_back(StyleSpan{target.text.size(), style});
    base::append_utf8(target.text, c);
}

// Adds a status line. Partial received text is finished first so that the order stays true. Parser
// state and carry are left alone, so a sequence interrupted by the status line still continues.
void terminal_push_line(TerminalScreen& screen, std::string text, std::uint64_t now_ms) {
    if (!screen.current_line.text.empty()) finish_current_line(screen, now_ms);
    screen.cr_pending = false;
    push_scrollback_line(screen, TerminalLine{std::move(text), {}, now_ms, true});
}

// Drops the oldest lines after adding; the loop also catches up when max_lines has been lowered by
// more than one.
void push_scrollback_line(TerminalScreen& screen, TerminalLine line) {
    screen.lines.push_back(std::move(line));
    while (screen.lines.size() > screen.max_lines) screen.lines.pop_front();
}

void terminal_backspace(TerminalLine& line) {
    if (line.text.empty()) return;
    // Steps back to the byte that starts the last character, so a multi-byte character goes as a
    // whole.
    std::size_t at = line.text.size() - 1;
    while (at > 0 && base::is_utf8_continuation(line.text[at])) --at;
    line.text.erase(at);
    // Spans at or past the new end no longer cover text. With "ab" and a span at 1, removing "b"
    // drops it; kept, it would style whatever is put there next.
    std::erase_if(line.spans, [&](const StyleSpan& span) { return span.start >= line.text.size(); });
}

// Style, escape state and carry stay, because the incoming stream goes on where it was.
void clear_terminal_scrollback(TerminalScreen& screen) {
    screen.lines.clear();
    screen.current_line.text.clear();
    screen.current_line.spans.clear();
    screen.cr_pending = false;
}

std::size_t terminal_visible_line_count(const TerminalScreen& screen) {
    return screen.lines.size() + (screen.current_line.text.empty() ? 0 : 1);
}

std::string terminal_all_text(const TerminalScreen& screen) {
    std::string out;
    // A flag rather than a test for empty output, since the first line may be blank: "" and "a"
    // must give a line feed, then "a".
    bool first = true;
    auto add = [&](const std::string& text) {
        if (!first) out += '\n';
        out += text;
        first = false;
    };
    for (const TerminalLine& line : screen.lines) add(line.text);
    if (!screen.current_line.text.empty()) add(screen.current_line.text);
    return out;
}

}  // namespace qv::terminal
