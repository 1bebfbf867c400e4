#pragma once
// The window of received text that expect steps search: the newest bytes of the stream decoded as
// UTF-8, at most 64 KiB, shared by the reader thread (append), the step runner
// (search) and the UI thread (clear at a run start) under one lock.
//
// Positions handed out are counted from the start of the stream, not of the window, so a search
// position stays meaningful after the reader has trimmed the window's front.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qv::terminal {

inline constexpr std::size_t kReceivedTextCapacity = 65536;

class ReceivedText {
public:
    // Appends one received block, replacing invalid UTF-8 by U+FFFD, then trims the front to the
    // capacity at a character boundary. A character cut by the block's end waits for the next
    // block, as on the screen: a serial port hands a reply over in reads of any size.
    void append_block(std::string_view raw_bytes);

    // Forgets everything received so far; later searches see only what arrives after.
    void clear();

    // Looks for `pattern` starting at stream position `from`; a position already trimmed away
    // starts at the window's front, one inside a character at the next character. Returns the
    // stream position just after the match.
    std::optional<std::uint64_t> find(std::uint64_t from, std::string_view pattern) const;

    std::string text() const;
    // Stream position of the window's first byte.
    std::uint64_t front_position() const;

private:
    mutable std::mutex mutex_;
    std::string text_;
    std::string carry_;          // an unfinished character at the end of the last block
    std::uint64_t dropped_ = 0;  // bytes removed from the front since creation
};

// The first character boundary at or after `at` (the size when there is none).
std::size_t next_char_boundary(std::string_view text, std::size_t at);

}  // namespace qv::terminal
