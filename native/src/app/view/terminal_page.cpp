/*
 * Turns terminal state into plain values for drawing: colours, row sections, short texts, history
 * steps and panel sizes. A line goes through terminal_row_sections, which cuts it at its span
 * starts and gets each piece's colour from terminal_segment_colour. Nothing is kept between calls,
 * so the history cursor comes in as an argument and goes back in the result. Template texts leave
 * with their {placeholders} unfilled; macro_status_line returns the fill values beside its
 * template.
 */
#include "app/view/terminal_page.h"

#include "base/fixed_decimals.h"
#include "base/utf8.h"

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace qv::app::view {
namespace {

constexpr TerminalRgba kPalette[16] = {
    {0x6b, 0x6b, 0x6b, 255}, {0xf8, 0x71, 0x71, 255}, {0x4a, 0xde, 0x80, 255}, {0xfa, 0xcc, 0x15, 255},
    {0x60, 0xa5, 0xfa, 255}, {0xe8, 0x79, 0xf9, 255}, {0x22, 0xd3, 0xee, 255}, {0xd6, 0xd6, 0xd6, 255},
    {0x8c, 0x8c, 0x8c, 255}, {0xfc, 0xa5, 0xa5, 255}, {0x86, 0xef, 0xac, 255}, {0xfd, 0xe0, 0x47, 255},
    {0x93, 0xc5, 0xfd, 255}, {0xf0, 0xab, 0xfc, 255}, {0x67, 0xe8, 0xf9, 255}, {0xf5, 0xf5, 0xf5, 255},
};
constexpr TerminalRgba kEchoColour{0x93, 0xc5, 0xfd, 255};
constexpr TerminalRgba kBoldTextColour{0xf5, 0xf5, 0xf5, 255};

// Digits 1 to 5 give 95, 135, 175, 215 and 255; 0 is a special case because the formula would give
// 55 instead of black.
std::uint8_t cube_level(unsigned c) { return static_cast<std::uint8_t>(c == 0 ? 0 : 55 + 40 * c); }

// Bold moves indexes 0 to 7 to the bright half of the palette, so bold 1 reads entry 9. From 16 to
// 231 the index is a three-digit base-6 number with red first: 110 leaves 94, digits 2, 3, 4, so
// 135, 175, 215. Greys start at 8 for 232 and reach 238 at 255.
TerminalRgba indexed_colour(unsigned i, bool bold) {
    if (i < 8 && bold) return kPalette[i + 8];
    if (i < 16) return kPalette[i];
    if (i < 232) {
        const unsigned n = i - 16;
        return {cube_level(n / 36), cube_level((n / 6) % 6), cube_level(n % 6), 255};
    }
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (i - 232));
    return {grey, grey, grey, 255};
}

// Adding 0.5 before the cast truncates makes this round to nearest: 107 gives 64.2 and becomes 64.
std::uint8_t faint_channel(std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(static_cast<int>(v * 0.6 + 0.5), 0, 255)); }

}  // namespace

TerminalRgba terminal_segment_colour(const terminal::TerminalStyle& style) {
    // Local echo wins over colour, bold and faint alike.
    if (style.local_echo) return kEchoColour;
    TerminalRgba c;
    switch (style.color.kind) {
        case terminal::TerminalColorKind::Default: c = style.bold ? kBoldTextColour : kTerminalTextColour; break;
        case terminal::TerminalColorKind::Rgb: c = {style.color.red, style.color.green, style.color.blue, 255}; break;
        case terminal::TerminalColorKind::Indexed: c = indexed_colour(style.color.index, style.bold); break;
    }
    // Alpha shrinks by the same factor as the channels, which keeps the result premultiplied: an
    // opaque 255 becomes 153.
    if (style.faint) c = {faint_channel(c.r), faint_channel(c.g), faint_channel(c.b), faint_channel(c.a)};
    return c;
}

std::vector<TerminalSection> terminal_row_sections(const terminal::TerminalLine& line, const std::optional<std::string>& time_stamp) {
    std::vector<TerminalSection> out;
    if (time_stamp) {
        out.push_back({*time_stamp, kTerminalTimeColour});
        out.push_back({"  ", kTerminalTimeColour});
    }
    // A status line returns before the spans are read, so it has a single colour whatever its
    // spans say.
    if (line.is_status) {
        out.push_back({"\xE2\x80\x94 " + line.text + " \xE2\x80\x94", kTerminalStatusColour});
        return out;
    }
    if (line.text.empty()) {
        out.push_back({" ", kTerminalTextColour});
        return out;
    }
    // Text in front of the first span is drawn in this default style.
    terminal::TerminalStyle style;
    std::size_t cut = 0;
    // Emits the text from cut to end in the style current at that moment. An end at or before cut
    // adds nothing, and cut never moves backwards.
    auto emit = [&](std::size_t end) {
        if (end > cut) out.push_back({line.text.substr(cut, end - cut), terminal_segment_colour(style)});
        cut = std::max(cut, end);
    };
    // The old style must be emitted before the new one replaces it. "abcdef" with spans starting
    // at 2 and 4 gives "ab" in the default style, "cd" in the first span's and "ef" in the
    // second's. When two spans share a start, the later one wins.
    for (const auto& span : line.spans) {
        // Clamping keeps cut a valid position for substr when a span starts beyond the text.
        const std::size_t start = std::min(span.start, line.text.size());
        if (start > cut) emit(start);
        style = span.style;
    }
    emit(line.text.size());
    return out;
}

std::string terminal_time_stamp(std::uint64_t time_ms) {
    using namespace std::chrono;
    if (time_ms > static_cast<std::uint64_t>(253402300799000ull)) return "--:--:--.---";  // past year 9999
    const system_clock::time_point when{seconds(time_ms / 1000)};
    char ms[8];
    std::snprintf(ms, sizeof ms, ".%03u", static_cast<unsigned>(time_ms % 1000));
    const std::string clock = platform::format_local_time("%H:%M:%S", when);
    // Checked before the milliseconds are added, since a failed format would otherwise leave only
    // ".123".
    if (clock.empty()) return "--:--:--.---";
    return clock + ms;
}

std::string terminal_byte_count(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    if (bytes < 1048576) return base::fixed_decimals(static_cast<double>(bytes) / 1024.0, 1) + " KB";
    return base::fixed_decimals(static_cast<double>(bytes) / 1048576.0, 1) + " MB";
}

// The limit of 16 counts characters, not bytes, because UTF-8 continuation bytes are skipped.
// "/dev/cu.usbserial-1420" has 22 and is shortened to "cu.usbserial-1420".
std::string terminal_port_label(std::string_view name) {
    std::size_t chars = 0;
    for (char c : name) chars += !base::is_utf8_continuation(c);
    if (chars <= 16) return std::string(name);
    std::string_view last;
    std::size_t start = 0;
    // Runs one step past the end so the last component is closed as well. Empty components are
    // ignored, so a trailing slash keeps the name before it.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (i > start) last = name.substr(start, i - start);
            start = i + 1;
        }
    }
    // A long name made only of separators has no component and is shown whole.
    return last.empty() ? std::string(name) : std::string(last);
}

TerminalEmptyState terminal_empty_state(bool connected, bool ports_listed) {
    if (connected) return {TerminalEmptyCase::Connected, "Connected to {port} at {baud} baud", "Waiting for data from the board\xE2\x80\xA6"};
    if (ports_listed) {
        return {TerminalEmptyCase::NoConnection, "No serial connection",
                "Choose a port and a baud rate, then Connect. What the board prints appears here."};
    }
    return {TerminalEmptyCase::NoPorts, "No serial ports found",
            "Plug in the board's USB-UART cable, then choose Refresh ports in the port menu."};
}

MacroStatusLine macro_status_line(std::string_view status_word, std::optional<std::uint64_t> step_index,
                                  std::uint64_t step_count, const std::optional<std::string>& error) {
    if (status_word == "running") {
        // The index counts from zero and the text from one: index 2 shows "3", and a missing index
        // shows "1".
        return {"Running step {step} of {count}", std::to_string(step_index ? *step_index + 1 : 1), std::to_string(step_count), {}};
    }
    if (status_word == "completed") return {"Finished", {}, {}, {}};
    if (status_word == "stopped") return {"Stopped", {}, {}, {}};
    if (status_word == "failed") return {"Failed: {error}", {}, {}, error.value_or("")};
    return {"", {}, {}, {}};
}

bool terminal_latest_visible(float content_height, float visible_height, float line_height, float scroll_y) {
    return content_height - visible_height - line_height > scroll_y;
}

std::optional<HistoryRecall> recall_history(const std::deque<std::string>& history, std::optional<std::size_t> cursor, bool up) {
    if (up) {
        if (history.empty()) return std::nullopt;
        // Up starts at the newest entry when there is no cursor and stays on entry 0 once there. A
        // cursor beyond the end is first pulled back to the size, so it lands on the newest entry.
        const std::size_t at = cursor ? (*cursor == 0 ? 0 : std::min(*cursor, history.size()) - 1) : history.size() - 1;
        return HistoryRecall{at, history[at]};
    }
    if (!cursor) return std::nullopt;
    if (*cursor + 1 < history.size()) return HistoryRecall{*cursor + 1, history[*cursor + 1]};
    return HistoryRecall{std::nullopt, {}};
}

// The dragged edge is the left one, so a negative drag_x widens the panel: 300 with a drag of -50
// gives 350.
float macro_editor_width_after_drag(float width, float drag_x) { return std::clamp(width - drag_x, 240.0f, 560.0f); }

// Keeps 76 points back for the rest of the panel; the 96-point floor takes over below 172
// available.
float macro_editor_height(float available_height) { return std::max(available_height - 76.0f, 96.0f); }

}  // namespace qv::app::view
