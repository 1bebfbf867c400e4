/*
 * Converts protocol frames between the struct and 64 hex digits, and judges whether replies settle
 * a command. Encoding and parsing share one set of per-opcode rules, so a frame that breaks them
 * is neither written nor accepted. Encoding serves both directions, because expected replies are
 * written out too, while parsing takes board frames only. Matching a command builds on parsing and
 * adds the checks on tags, session and sequence. Nothing here keeps state between calls.
 */
#include "board/de1/session_frame.h"

#include <array>
#include <cstdio>

namespace qv::board::de1 {
namespace {

// Some opcodes occur in both directions, so these marks are what tells a request from a reply in
// encoded form.
constexpr std::uint16_t kToBoardMagic = 0xC74A;
constexpr std::uint16_t kFromBoardMagic = 0x4AC7;
constexpr std::uint8_t kVersion = 2;

using Bytes = std::array<std::uint8_t, 32>;

// The common reflected CRC-32, bit by bit, with all-ones start and final inversion; the ASCII text
// "123456789" gives 0xCBF43926.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The subtraction yields all ones when the low bit is set and zero otherwise, which
        // applies the polynomial without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFF;
}

// Stores the low byte first whatever the host's byte order: 0xC74A at 30 puts 0x4A in byte 30 and
// 0xC7 in byte 31. There is no bounds check, so the value must fit within the 32 bytes.
template <typename T>
void put_le(Bytes& bytes, std::size_t at, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <typename T>
T get_le(const Bytes& bytes, std::size_t at) {
    T value = 0;
    // The byte is widened to T before the shift; as an int it could not be shifted by the 32 to 56
    // bits a 64-bit field needs.
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[at + i]) << (8 * i));
    return value;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Queries and INITIALIZE carry neither value nor sequence, while commands need a nonzero sequence.
// A control write must have bit 31 set and nothing else above the low byte: 0x800000E3 passes,
// 0x80000100 does not.
bool valid_to_board(const SessionFrame& f) {
    switch (f.opcode) {
        case opcode::Discover: return f.session == 0 && f.value == 0 && f.sequence == 0;
        case opcode::State:
        case opcode::Result:
        case opcode::Initialize: return f.session != 0 && f.value == 0 && f.sequence == 0;
        case opcode::WriteControl:
            return f.session != 0 && f.sequence != 0 && f.value >= 0x80000000u && f.value <= 0x800000FFu;
        case opcode::ReadStatus:
        case opcode::ClearErrors: return f.session != 0 && f.sequence != 0 && f.value == 1;
        default: return false;
    }
}

bool valid_from_board(const SessionFrame& f) {
    switch (f.opcode) {
        // A board that reports no session must also report sequence 0; with a session, any
        // sequence passes.
        case opcode::Discover: return f.value == kDesignIdentity && (f.session != 0 || f.sequence == 0);
        case opcode::State:
            // Bit 0 has to be set, bits 1 and 2 are free, and nothing higher is allowed.
            return f.session != 0 && (f.value == 1 || f.value == 3 || f.value == 5 || f.value == 7);
        case opcode::Initialize:
        case opcode::ReplyBit: return f.session != 0 && f.value == 0 && f.sequence == 0;
        case opcode::ReplyBit | opcode::WriteControl: return f.session != 0 && f.sequence != 0 && f.value <= 0xFF;
        case opcode::ReplyBit | opcode::ReadStatus: return f.session != 0 && f.sequence != 0 && f.value <= 0xFFFF;
        case opcode::ReplyBit | opcode::ClearErrors: return f.session != 0 && f.sequence != 0 && f.value == 0;
        default: return false;
    }
}

}  // namespace

std::string_view frame_error_name(FrameError error) {
    switch (error) {
        case FrameError::Hex: return "Hex";
        case FrameError::Crc: return "Crc";
        case FrameError::Direction: return "Direction";
        case FrameError::Version: return "Version";
        case FrameError::Semantics: return "Semantics";
        case FrameError::Correlation: return "Correlation";
        case FrameError::Pending: return "Pending";
        case FrameError::NotCompleted: return "NotCompleted";
    }
    return "Semantics";
}

// The opcode rules depend on the direction, but a zero tag is refused either way, since it could
// not tie a reply to a query.
Result<SessionFrame, FrameError> validate_frame(const SessionFrame& frame) {
    if (frame.tag == 0) return err(FrameError::Semantics);
    const bool valid = frame.direction == Direction::ToBoard ? valid_to_board(frame) : valid_from_board(frame);
    if (!valid) return err(FrameError::Semantics);
    return frame;
}

Result<std::string, FrameError> encode_frame(const SessionFrame& frame) {
    if (auto valid = validate_frame(frame); !valid) return err(valid.error());
    Bytes bytes{};
    put_le(bytes, 4, frame.sequence);
    put_le(bytes, 8, frame.value);
    put_le(bytes, 12, frame.tag);
    put_le(bytes, 20, frame.session);
    bytes[28] = frame.opcode;
    bytes[29] = kVersion;
    put_le(bytes, 30, frame.direction == Direction::ToBoard ? kToBoardMagic : kFromBoardMagic);
    // Comes last because it covers bytes 4 to 31, version and direction mark included. Its own
    // four bytes are left out.
    put_le(bytes, 0, crc32(bytes.data() + 4, 28));
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(64);
    for (std::size_t k = 0; k < 32; ++k) {
        // The highest byte is written first, so the text reads as one 256-bit number. A request
        // starts with C74A02 and its opcode, and the checksum takes the last eight digits.
        const std::uint8_t byte = bytes[31 - k];
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

Result<SessionFrame, FrameError> parse_frame_hex(std::string_view text) {
    if (text.size() != 64) return err(FrameError::Hex);
    Bytes bytes{};
    for (std::size_t k = 0; k < 32; ++k) {
        const int high = hex_digit(text[2 * k]);
        const int low = hex_digit(text[2 * k + 1]);
        if (high < 0 || low < 0) return err(FrameError::Hex);
        bytes[31 - k] = static_cast<std::uint8_t>(high << 4 | low);
    }
    // Checked ahead of the fields, so damaged text is reported as Crc and not as a wrong direction
    // or version.
    if (crc32(bytes.data() + 4, 28) != get_le<std::uint32_t>(bytes, 0)) return err(FrameError::Crc);
    // A request that comes back unchanged still bears the to-board mark and is turned away here.
    if (get_le<std::uint16_t>(bytes, 30) != kFromBoardMagic) return err(FrameError::Direction);
    if (bytes[29] != kVersion) return err(FrameError::Version);
    SessionFrame frame{.session = get_le<std::uint64_t>(bytes, 20),
                       .tag = get_le<std::uint64_t>(bytes, 12),
                       .value = get_le<std::uint32_t>(bytes, 8),
                       .sequence = get_le<std::uint32_t>(bytes, 4),
                       .opcode = bytes[28],
                       .direction = Direction::FromBoard};
    return validate_frame(frame);
}

// Returns the result value once a STATE and a RESULT reply together show that the command
// completed. Only the three sequenced commands qualify; INITIALIZE is refused with Semantics.
Result<std::uint32_t, FrameError> frame_matches(const SessionFrame& request, std::string_view state_text,
                                                std::uint64_t state_tag, std::string_view result_text,
                                                std::uint64_t result_tag) {
    if (auto valid = validate_frame(request); !valid) return err(valid.error());
    const bool command = request.opcode == opcode::WriteControl || request.opcode == opcode::ReadStatus ||
                         request.opcode == opcode::ClearErrors;
    if (request.direction != Direction::ToBoard || !command) return err(FrameError::Semantics);
    // The three tags must be nonzero and all different, otherwise one reply could stand in for
    // another.
    if (state_tag == 0 || result_tag == 0 || state_tag == result_tag || state_tag == request.tag ||
        result_tag == request.tag)
        return err(FrameError::Correlation);
    auto state = parse_frame_hex(state_text);
    if (!state) return err(state.error());
    auto result = parse_frame_hex(result_text);
    if (!result) return err(result.error());
    if (result->tag != result_tag || state->tag != state_tag || state->session != request.session ||
        result->session != request.session)
        return err(FrameError::Correlation);
    // A different sequence means that the state does not speak of this command, so nothing can be
    // concluded about its result yet.
    if (state->opcode != opcode::State || state->sequence != request.sequence) return err(FrameError::NotCompleted);
    // Tested after the sequence, so Pending refers to this very command, and before the result,
    // which is not judged while the board is busy.
    if (state->value & kStateBusy) return err(FrameError::Pending);
    if (result->sequence != request.sequence || result->opcode != (request.opcode | opcode::ReplyBit))
        return err(FrameError::NotCompleted);
    // The board must echo the control byte: a request value of 0x800000E3 is settled only by 0xE3.
    if (request.opcode == opcode::WriteControl && result->value != (request.value & 0xFF))
        return err(FrameError::NotCompleted);
    return result->value;
}

// Splits the word into the low status byte and eight single-bit flags. For example, 0x03E3 gives
// core_status 0xE3 with effective_reset_n and effective_io_released true and the other flags
// false.
Result<StatusSnapshot, std::string> check_status_snapshot(std::uint32_t word) {
    if (word > 0xFFFF) return err(std::string("Snapshot reserved bits are nonzero."));
    auto bit = [word](int n) { return ((word >> n) & 1u) != 0; };
    return StatusSnapshot{.raw = word,
                          .core_status = static_cast<std::uint8_t>(word & 0xFF),
                          .effective_reset_n = bit(8),
                          .effective_io_released = bit(9),
                          .physical_key_reset_n = bit(10),
                          .physical_sw_release = bit(11),
                          .gpio_in = {bit(12), bit(13)},
                          .gpio_io = {bit(14), bit(15)}};
}

std::string tag_hex(std::uint64_t tag) {
    // Sixteen digits and the terminating null. Leading zeros are kept, so 0x1F becomes
    // 000000000000001F.
    char text[17];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(tag));
    return text;
}

}  // namespace qv::board::de1
