#pragma once
// The 256-bit frames of the board-control protocol "qm.session.v2": the in-memory record, the
// 32-byte wire layout with its CRC-32, the 64-digit text the Tcl script shifts, the field rules
// per opcode and direction, and the decoded status word of the FPGA design.

#include "base/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::board::de1 {

// The value the FPGA design returns in every DISCOVER reply ("QMV2"); host and design share it.
inline constexpr std::uint32_t kDesignIdentity = 0x514D5632;

enum class Direction : std::uint8_t { ToBoard = 0, FromBoard = 1 };

namespace opcode {
inline constexpr std::uint8_t Discover = 0;
inline constexpr std::uint8_t State = 1;
inline constexpr std::uint8_t WriteControl = 2;
inline constexpr std::uint8_t ReadStatus = 3;
inline constexpr std::uint8_t ClearErrors = 4;
inline constexpr std::uint8_t Result = 5;
inline constexpr std::uint8_t Initialize = 11;
inline constexpr std::uint8_t ReplyBit = 0x80;  // a RESULT reply: the completed command's opcode | 0x80
inline constexpr std::uint8_t ReadReply = 15;   // the virtual instruction that reads the reply register
}  // namespace opcode

// Bits of a STATE reply's value.
inline constexpr std::uint32_t kStateAlive = 1;
inline constexpr std::uint32_t kStateBusy = 2;
inline constexpr std::uint32_t kStateError = 4;

struct SessionFrame {
    std::uint64_t session = 0;
    std::uint64_t tag = 0;
    std::uint32_t value = 0;
    std::uint32_t sequence = 0;
    std::uint8_t opcode = 0;
    Direction direction = Direction::ToBoard;
    bool operator==(const SessionFrame&) const = default;
};

enum class FrameError : std::uint8_t { Hex, Crc, Direction, Version, Semantics, Correlation, Pending, NotCompleted };

// The variant's name, which the evidence messages quote.
std::string_view frame_error_name(FrameError error);

// The frame unchanged when it obeys its opcode's rules for its direction; else Semantics.
Result<SessionFrame, FrameError> validate_frame(const SessionFrame& frame);

// Validates, lays out the 32 bytes and returns the 64 upper-case digits (byte 31 first).
Result<std::string, FrameError> encode_frame(const SessionFrame& frame);

// One reply row back into a frame: only valid FromBoard frames are accepted.
Result<SessionFrame, FrameError> parse_frame_hex(std::string_view text);

// Checks the STATE reply (`state_text`, drawn tag `state_tag`) and the RESULT reply that follow
// a command; the RESULT reply's value.
Result<std::uint32_t, FrameError> frame_matches(const SessionFrame& request, std::string_view state_text,
                                                std::uint64_t state_tag, std::string_view result_text,
                                                std::uint64_t result_tag);

// The design's 16-bit status word.
struct StatusSnapshot {
    std::uint32_t raw = 0;
    std::uint8_t core_status = 0;
    bool effective_reset_n = false;
    bool effective_io_released = false;
    bool physical_key_reset_n = false;
    bool physical_sw_release = false;
    bool gpio_in[2] = {false, false};
    bool gpio_io[2] = {false, false};
    bool operator==(const StatusSnapshot&) const = default;
};

Result<StatusSnapshot, std::string> check_status_snapshot(std::uint32_t word);

// The 16 upper-case hexadecimal digits of a tag.
std::string tag_hex(std::uint64_t tag);

}  // namespace qv::board::de1
