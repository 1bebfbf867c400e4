// The received text agents read back: status lines left out, the 64 KiB cap on a character
// boundary, and the last lines by count.
#include "terminal/terminal_output_tail.h"

#include <gtest/gtest.h>

using namespace qv::terminal;

namespace {

TerminalScreen screen_of(std::initializer_list<std::pair<std::string, bool>> lines, std::string current = {}) {
    TerminalScreen screen;
    for (const auto& [text, status] : lines) {
        TerminalLine line;
        line.text = text;
        line.is_status = status;
        screen.lines.push_back(line);
    }
    screen.current_line.text = std::move(current);
    return screen;
}

}  // namespace

TEST(TerminalOutputTail, TakesReceivedLinesNewestLastByCount) {
    const auto screen = screen_of({{"Connected to /dev/ttyUSB0 at 115200 baud", true}, {"boot\r", false}, {"", false},
                                   {"ready", false}, {"Disconnected", true}},
                                  "> part");
    const struct {
        std::uint64_t limit;
        const char* tail;
    } cases[] = {
        {200, "boot\n\nready\n> part"},
        {2, "ready\n> part"},
        {0, "> part"},  // at least one line
        {5000, "boot\n\nready\n> part"},
    };
    for (const auto& c : cases) EXPECT_EQ(terminal_output_tail(screen, c.limit), c.tail) << c.limit;

    EXPECT_EQ(terminal_output_tail(screen_of({{"Connected", true}}), 200), "");
    EXPECT_EQ(terminal_output_tail(screen_of({}, "no newline yet"), 200), "no newline yet");
    // An empty newest line does not become a trailing empty line.
    EXPECT_EQ(terminal_output_tail(screen_of({{"a", false}, {"", false}}), 200), "a");
}

TEST(TerminalOutputTail, KeepsAtMost64KiBAndNeverStartsInsideACharacter) {
    // 3-byte characters: 65536 is not a multiple of 3, so the cut lands inside one.
    std::string wide;
    for (int i = 0; i < 30000; ++i) wide += "\xE6\xB8\xAC";  // 90000 bytes
    const std::string tail = terminal_output_tail(screen_of({{"older", false}, {wide, false}}), 1);
    EXPECT_LE(tail.size(), kOutputTailMaxBytes);
    EXPECT_GT(tail.size(), kOutputTailMaxBytes - 3);
    EXPECT_EQ(tail.size() % 3, 0u);
    EXPECT_EQ(static_cast<unsigned char>(tail.front()), 0xE6);

    // The newest line fills the cap but for its joining newline: the older line has no room.
    const std::string full(kOutputTailMaxBytes - 1, 'x');
    EXPECT_EQ(terminal_output_tail(screen_of({{"older", false}, {full, false}}), 1000), full);
    // One byte less, and the older line's last byte fits.
    const std::string shorter(kOutputTailMaxBytes - 2, 'x');
    EXPECT_EQ(terminal_output_tail(screen_of({{"older", false}, {shorter, false}}), 1000), "r\n" + shorter);
}
