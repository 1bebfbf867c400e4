#pragma once
// Decisions of the Terminal tab: texts, colours, enabled flags and sizes, as pure functions of
// the terminal state so the drawing layer only places them.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_screen.h"

namespace qv::app::view {

// An opaque #rrggbb, or a faint one with its premultiplied alpha.
struct TerminalRgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const TerminalRgba&) const = default;
};

inline constexpr TerminalRgba kTerminalTimeColour{0x6b, 0x6b, 0x6b, 255};
inline constexpr TerminalRgba kTerminalStatusColour{0x83, 0x83, 0x83, 255};
inline constexpr TerminalRgba kTerminalTextColour{0xe3, 0xe3, 0xe3, 255};

// The colour a segment of received or echoed text is drawn in (premultiplied when faint).
TerminalRgba terminal_segment_colour(const terminal::TerminalStyle& style);

struct TerminalSection {
    std::string text;
    TerminalRgba colour;
    bool operator==(const TerminalSection&) const = default;
};

// One output row: the optional time stamp (already formatted), then the status line framed by
// em dashes, a single space for an empty line, or the text cut at its span starts.
std::vector<TerminalSection> terminal_row_sections(const terminal::TerminalLine& line, const std::optional<std::string>& time_stamp);

// "HH:MM:SS.mmm" in local time; "--:--:--.---" when the time has no calendar date.
std::string terminal_time_stamp(std::uint64_t time_ms);

// "512 B", "1.5 KB", "1.0 MB".
std::string terminal_byte_count(std::uint64_t bytes);

// The port button's name: a name over 16 characters shows its last "/" or "\" component.
std::string terminal_port_label(std::string_view port_name);

enum class TerminalEmptyCase : std::uint8_t { Connected = 0, NoConnection = 1, NoPorts = 2 };

struct TerminalEmptyState {
    TerminalEmptyCase which = TerminalEmptyCase::NoPorts;
    std::string_view title;    // English template
    std::string_view message;  // English
};

TerminalEmptyState terminal_empty_state(bool connected, bool ports_listed);

// The macro run row's status text (English template and its fill value, empty for idle).
struct MacroStatusLine {
    std::string_view text;   // "Running step {step} of {count}", "Finished", "Stopped", "Failed: {error}" or ""
    std::string step;        // for "Running"
    std::string count;       // for "Running"
    std::string error;       // for "Failed"
};
MacroStatusLine macro_status_line(std::string_view status_word, std::optional<std::uint64_t> step_index,
                                  std::uint64_t step_count, const std::optional<std::string>& error);

// The output view shows "Latest" when more than about one line lies below what is visible.
bool terminal_latest_visible(float content_height, float visible_height, float line_height, float scroll_y);

// The command line's Up and Down keys: the entry to show and the new cursor, or nothing when
// the key changes nothing. Leaving the newest entry downwards empties the line.
struct HistoryRecall {
    std::optional<std::size_t> cursor;
    std::string text;
};
std::optional<HistoryRecall> recall_history(const std::deque<std::string>& history, std::optional<std::size_t> cursor, bool up);

// The macro editor panel's width after a drag of its left edge, between 240 and 560 points.
float macro_editor_width_after_drag(float width, float drag_x);

// The macro editor's height for the space the panel has.
float macro_editor_height(float available_height);

// The twelve rates of the baud grid.
inline constexpr std::uint32_t kTerminalBaudRates[] = {9600,   19200,  38400,  57600,   115200,  230400,
                                                        460800, 921600, 1000000, 1500000, 2000000, 3000000};

}  // namespace qv::app::view
