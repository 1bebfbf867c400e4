// The small pieces: the received-text window and its stream positions, log entries, line
// endings and port descriptions.
#include "terminal/line_ending.h"
#include "terminal/port_description.h"
#include "terminal/received_text.h"
#include "terminal/terminal_log.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::terminal;

// Positions count bytes from the start of the stream, not from the start of the window, and a hit
// returns the position just behind the match. That result can be passed straight in as the start
// of the next search.
TEST(ReceivedText, SearchPositionsSurviveATrimOfTheFront) {
    ReceivedText text;
    text.append_block("OK first ");
    auto first = text.find(0, "OK");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 2u);
    // 70 kB more pushes the first OK out; the position still means "after it".
    text.append_block(std::string(70000, '.') + "OK");
    auto second = text.find(*first, "OK");
    ASSERT_TRUE(second);
    // The first block has 9 bytes, then come 70000 dots and the 2 bytes of "OK": the match ends at
    // 70011, although the window no longer holds that many bytes.
    EXPECT_EQ(*second, 9u + 70000u + 2u);
    EXPECT_FALSE(text.find(*second, "OK"));
}

TEST(ReceivedText, APositionInsideACharacterMovesToTheNextCharacter) {
    ReceivedText text;
    // The window is cut just inside a two-byte character.
    text.append_block("a" + std::string(kReceivedTextCapacity, 'b'));
    text.append_block("\xC3\xA9xOK");
    const std::string window = text.text();
    EXPECT_LE(window.size(), kReceivedTextCapacity);
    // UTF-8 continuation bytes have the form 10xxxxxx, so this mask tells whether the window
    // begins in the middle of a character.
    EXPECT_NE(static_cast<unsigned char>(window[0]) & 0xC0, 0x80);
    // A position in the middle of "é" searches from "x".
    const std::uint64_t inside = text.front_position() + window.find("\xC3\xA9") + 1;
    auto found = text.find(inside, "xOK");
    ASSERT_TRUE(found);
    // Moving back to the start of the character instead would find it here.
    EXPECT_FALSE(text.find(inside, "\xC3\xA9"));
}

TEST(ReceivedText, ACharacterSplitBetweenReadsIsFoundWholeAndInvalidBytesStayReplaced) {
    ReceivedText text;
    // "溫度" arriving as a slow port hands it over: a read ends inside each character.
    text.append_block("temp \xE6\xBA");
    text.append_block("\xAB\xE5");
    text.append_block("\xBA\xA6 ok\r\n");
    EXPECT_EQ(text.text(), "temp \xE6\xBA\xAB\xE5\xBA\xA6 ok\r\n");
    EXPECT_TRUE(text.find(0, "\xE6\xBA\xAB\xE5\xBA\xA6"));

    // A lone invalid byte, and a start that the next read does not continue, become U+FFFD.
    ReceivedText broken;
    // FF can never start a character and is replaced at once, while E6 may still be continued and
    // is settled only when "c" arrives. The literal is split because "b" would otherwise be read
    // as part of the hex escape.
    broken.append_block("a\xFF" "b\xE6");
    broken.append_block("c");
    EXPECT_EQ(broken.text(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
}

TEST(ReceivedText, ClearHidesEverythingBeforeIt) {
    ReceivedText text;
    text.append_block("OK");
    text.clear();
    // Position 0 lies before the clear, yet the search must not reach the old text. The same
    // position finds the "OK" that arrives afterwards.
    EXPECT_FALSE(text.find(0, "OK"));
    text.append_block("OK");
    EXPECT_TRUE(text.find(0, "OK"));
}

TEST(TerminalLog, EntriesEscapeLineBreaksAndTheFileAppends) {
    // CR and LF are written as a backslash and a letter, so one entry takes one line of the file.
    // Only the last line feed is real.
    EXPECT_EQ(terminal_log_entry(1700000000123, TrafficDirection::Received, "OK\r\n"), "[1700000000123] RX OK\\r\\n\n");
    EXPECT_EQ(terminal_log_entry(0, TrafficDirection::Sent, "a\xFF"), "[0] TX a\xEF\xBF\xBD\n");
    // 28 characters of text and the line feed.
    EXPECT_EQ(kTerminalLogHeader.size(), 29u);

    test::TempFolder dir;
    const auto path = dir.path() / "t.log";
    test::write_file(path, "old\n");
    auto log = TerminalLogWriter::start(path);
    ASSERT_TRUE(log.ok());
    log->write_entry(5, TrafficDirection::Sent, "status");
    // Read before the log is closed, so an entry must have reached the file when write_entry
    // returns. The old content stays and the header follows it.
    EXPECT_EQ(test::read_file(path), "old\n# Quellmar Vorn terminal log\n[5] TX status\n");
    log->close();

    // The parent folder does not exist, and start reports that instead of creating it.
    auto refused = TerminalLogWriter::start(dir.path() / "missing" / "t.log");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "Unable to open terminal log: No such file or directory");
}

TEST(LineEnding, NamesBytesAndLabels) {
    // Each name must lead back to its own value, so changing only one of the two functions fails
    // here.
    for (LineEnding e : kLineEndings) EXPECT_EQ(line_ending_from_name(line_ending_name(e)).value(), e);
    EXPECT_EQ(line_ending_bytes(LineEnding::CrLf), "\r\n");
    EXPECT_EQ(line_ending_bytes(LineEnding::None), "");
    EXPECT_EQ(line_ending_label(LineEnding::CrLf), "CR LF");
    auto bad = line_ending_from_name("crlf");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "unknown variant `crlf`, expected one of `cr_lf`, `lf`, `cr`, `none`");
}

TEST(PortDescription, Table) {
    using platform::SerialPortInfo;
    using platform::SerialPortKind;
    // With both texts present they are joined by a middle dot (C2 B7), unless the second already
    // contains the first, as in "FTDI FT232R". A blank text counts as absent. A USB port with
    // neither falls back to its two ids as four hex digits each, 0x0403 giving 0403.
    const struct {
        SerialPortInfo port;
        const char* description;
    } cases[] = {
        {{"a", SerialPortKind::Usb, 0x0403, 0x6001, std::nullopt, std::nullopt, std::nullopt}, "USB 0403:6001"},
        {{"a", SerialPortKind::Usb, 0x0403, 0x6001, "FTDI", "  ", std::nullopt}, "FTDI"},
        {{"a", SerialPortKind::Usb, 1, 2, "FTDI", "FT232R USB UART", std::nullopt}, "FT232R USB UART \xC2\xB7 FTDI"},
        {{"a", SerialPortKind::Usb, 1, 2, "FTDI", "FTDI FT232R", std::nullopt}, "FTDI FT232R"},
        {{"a", SerialPortKind::Usb, 1, 2, std::nullopt, "CP2102", std::nullopt}, "CP2102"},
        {{"a", SerialPortKind::Bluetooth, 0, 0, std::nullopt, std::nullopt, std::nullopt}, "Bluetooth"},
        {{"a", SerialPortKind::Other, 0, 0, std::nullopt, std::nullopt, std::nullopt}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(port_description(c.port), c.description);
}

TEST(PortSelection, KeepsTheSameNameElseTheFirstElseNone) {
    const std::vector<std::string> ports{"/dev/ttyUSB0", "/dev/ttyUSB1"};
    // The result is an index into the list, so it has to be looked up again by name whenever the
    // list changes. An empty list has no first entry to fall back to and gives no selection.
    EXPECT_EQ(restore_port_selection(std::string("/dev/ttyUSB1"), ports), std::optional<std::size_t>(1));
    EXPECT_EQ(restore_port_selection(std::string("/dev/gone"), ports), std::optional<std::size_t>(0));
    EXPECT_EQ(restore_port_selection(std::nullopt, ports), std::optional<std::size_t>(0));
    EXPECT_EQ(restore_port_selection(std::string("/dev/ttyUSB1"), {}), std::nullopt);
}
