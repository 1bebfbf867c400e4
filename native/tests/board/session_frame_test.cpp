// The 256-bit board-control frames: wire layout and text, the field rules per opcode and
// direction, the check of a command's two replies, the status word and the tag draws.
#include "board/de1/de1_session.h"
#include "board/de1/session_frame.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qv::board::de1;

namespace {

// Takes the opcode first, unlike the struct, whose order is session, tag, value, sequence, opcode,
// direction. Both 64-bit and both 32-bit parameters can be swapped without a compiler error, so
// check the order when adding cases.
SessionFrame frame_from_board(std::uint8_t op, std::uint64_t session, std::uint64_t tag, std::uint32_t value,
                        std::uint32_t sequence) {
    return {session, tag, value, sequence, op, Direction::FromBoard};
}

// A frame that does not encode is recorded as a failure but the test runs on: ASSERT cannot be
// used in a function that returns a value.
std::string text_of(const SessionFrame& frame) {
    auto text = encode_frame(frame);
    EXPECT_TRUE(text) << "frame does not encode";
    return text.value_or("");
}

constexpr std::uint64_t S = 0x1122334455667788;

}  // namespace

TEST(SessionFrame, WireTextIsLittleEndianBytesWrittenFromByte31) {
    // The tag has eight different bytes, so a wrong byte order would show in the text. Session,
    // value and sequence are 0, as a DISCOVER request requires.
    const SessionFrame discover{0, 0x0102030405060708, 0, 0, opcode::Discover, Direction::ToBoard};
    const std::string text = text_of(discover);
    ASSERT_EQ(text.size(), 64u);
    // Magic C74A, version 2, opcode, session, tag, value, sequence, then the CRC.
    EXPECT_EQ(text.substr(0, 56), "C74A0200" "0000000000000000" "0102030405060708" "00000000" "00000000");
    // The CRC of bytes 4-31 is the IEEE one (zlib, PNG): recompute it bytewise here.
    unsigned char bytes[28] = {};
    // Walks the text backwards to get the bytes in memory order: i = 0 takes digits 54 and 55,
    // which are byte 4, and i = 27 takes digits 0 and 1, which are byte 31.
    for (int i = 0; i < 28; ++i) bytes[i] = static_cast<unsigned char>(std::stoul(text.substr(54 - 2 * i, 2), nullptr, 16));
    std::uint32_t crc = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
        crc ^= b;
        // Bit-by-bit form of the reflected CRC, lowest bit first. It starts from all ones and is
        // inverted when printed; leaving out either step gives a different checksum.
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    char stored[9];
    std::snprintf(stored, sizeof stored, "%08X", ~crc);
    EXPECT_EQ(text.substr(56), stored);

    const SessionFrame reply = frame_from_board(opcode::State, S, 0xABCDEF, 5, 9);
    const std::string reply_text = text_of(reply);
    // Replies carry the magic bytes the other way round, 4AC7 instead of C74A, so the header alone
    // tells the direction of a frame.
    EXPECT_EQ(reply_text.substr(0, 6), "4AC702");
    // Lower-case text must parse to the same frame. The encoder writes upper case, so the
    // lower-case form has to be made here.
    std::string lower = reply_text;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    EXPECT_EQ(parse_frame_hex(lower).value(), reply);
    EXPECT_EQ(parse_frame_hex(reply_text).value(), reply);
}

TEST(SessionFrame, ParsingChecksDigitsThenCrcThenMagicThenVersionThenRules) {
    const std::string good = text_of(frame_from_board(opcode::State, S, 7, 1, 0));
    std::string changed_digit = good;
    // Picks a digit that is sure to differ from the old one. Position 20 lies within the session
    // digits, 8 to 23, so the header stays intact and the CRC is what catches the change.
    changed_digit[20] = changed_digit[20] == '0' ? '1' : '0';
    std::string version_three = good;
    version_three[5] = '3';  // byte 29; the CRC no longer fits either, and it is checked first
    // The cases follow the order of the checks. The last one has correct digits and a correct CRC
    // of its own, so it gets past both and is refused for being a request where a reply is
    // expected.
    const struct {
        const char* what;
        std::string text;
        FrameError error;
    } cases[] = {
        {"63 digits", good.substr(1), FrameError::Hex},
        {"65 digits", good + "0", FrameError::Hex},
        {"a plus sign", "+" + good.substr(1), FrameError::Hex},
        {"a letter past F", good.substr(0, 63) + "G", FrameError::Hex},
        {"one digit changed", changed_digit, FrameError::Crc},
        {"version changed", version_three, FrameError::Crc},
        {"a request read back", text_of({S, 7, 0, 0, opcode::State, Direction::ToBoard}), FrameError::Direction},
    };
    for (const auto& c : cases) {
        auto parsed = parse_frame_hex(c.text);
        ASSERT_FALSE(parsed) << c.what;
        EXPECT_EQ(parsed.error(), c.error) << c.what;
    }
}

TEST(SessionFrame, FieldRulesPerOpcodeAndDirection) {
    // Most rules are shown by a pair on either side of a limit. A STATE reply needs bit 0, so 0
    // and 2 fail while 3 and 7 pass. A control write needs bit 31 plus a value in the low byte:
    // 0x800000FF passes, 0x80000100 has bit 8 set and fails. A DISCOVER reply without a session
    // must also have sequence 0.
    const struct {
        const char* what;
        SessionFrame frame;
        bool valid;
    } cases[] = {
        {"tag 0", {0, 0, 0, 0, opcode::Discover, Direction::ToBoard}, false},
        {"discover request", {0, 1, 0, 0, opcode::Discover, Direction::ToBoard}, true},
        {"discover request with a session", {S, 1, 0, 0, opcode::Discover, Direction::ToBoard}, false},
        {"discover reply, unbound", frame_from_board(opcode::Discover, 0, 1, kDesignIdentity, 0), true},
        {"discover reply, no session but a sequence", frame_from_board(opcode::Discover, 0, 1, kDesignIdentity, 5), false},
        {"discover reply, other identity", frame_from_board(opcode::Discover, S, 1, kDesignIdentity + 1, 5), false},
        {"state reply 0", frame_from_board(opcode::State, S, 1, 0, 0), false},
        {"state reply 2", frame_from_board(opcode::State, S, 1, 2, 0), false},
        {"state reply 3", frame_from_board(opcode::State, S, 1, 3, 0), true},
        {"state reply 7", frame_from_board(opcode::State, S, 1, 7, 4), true},
        {"write control 0x800000FF", {S, 1, 0x800000FF, 1, opcode::WriteControl, Direction::ToBoard}, true},
        {"write control without bit 31", {S, 1, 0xFF, 1, opcode::WriteControl, Direction::ToBoard}, false},
        {"write control bits 8-30", {S, 1, 0x80000100, 1, opcode::WriteControl, Direction::ToBoard}, false},
        {"write control sequence 0", {S, 1, 0x80000001, 0, opcode::WriteControl, Direction::ToBoard}, false},
        {"write control from the board", frame_from_board(opcode::WriteControl, S, 1, 1, 1), false},
        {"read status value 2", {S, 1, 2, 1, opcode::ReadStatus, Direction::ToBoard}, false},
        {"initialize reply", frame_from_board(opcode::Initialize, S, 1, 0, 0), true},
        {"result reply 0x81", frame_from_board(0x81, S, 1, 0, 1), false},
        {"result reply 0x80", frame_from_board(0x80, S, 1, 0, 0), true},
        {"write reply above a byte", frame_from_board(0x82, S, 1, 0x100, 1), false},
        {"status reply 0xFFFF", frame_from_board(0x83, S, 1, 0xFFFF, 1), true},
        {"clear reply value 1", frame_from_board(0x84, S, 1, 1, 1), false},
        {"opcode 6", {S, 1, 0, 0, 6, Direction::ToBoard}, false},
    };
    // Both functions must give the same verdict: encoding refuses any frame that breaks a rule, so
    // no text is ever produced for an invalid one.
    for (const auto& c : cases) {
        EXPECT_EQ(validate_frame(c.frame).ok(), c.valid) << c.what;
        EXPECT_EQ(encode_frame(c.frame).ok(), c.valid) << c.what;
    }
}

TEST(SessionFrame, CommandRepliesMustCorrelateAndShowCompletion) {
    // Three different tags are in play: 100 for the command, 101 for the STATE query and 102 for
    // the RESULT query. The board echoes the tag of the query it answers, which ties each reply to
    // its question.
    const SessionFrame write{S, 100, 0x8000005A, 4, opcode::WriteControl, Direction::ToBoard};
    const std::string state = text_of(frame_from_board(opcode::State, S, 101, 1, 4));
    const std::string result = text_of(frame_from_board(0x82, S, 102, 0x5A, 4));
    // The returned value is the one in the result reply. It has to equal the low byte of the
    // command, so 0x8000005A is confirmed by 0x5A, and the result opcode 0x82 is WriteControl with
    // bit 7 set.
    EXPECT_EQ(frame_matches(write, state, 101, result, 102).value(), 0x5Au);

    // The junk texts prove the order: the tags are compared before any text is parsed, or these
    // cases would give Hex. A state with bit 1 set (value 3) means still busy and gives Pending,
    // while an older sequence, another command's result or a different byte gives NotCompleted.
    const struct {
        const char* what;
        SessionFrame request;
        std::string state;
        std::uint64_t p;
        std::string result;
        std::uint64_t q;
        FrameError error;
    } cases[] = {
        {"request is a STATE", {S, 100, 0, 0, opcode::State, Direction::ToBoard}, state, 101, result, 102, FrameError::Semantics},
        {"p = q, before any text", write, "junk", 101, "junk", 101, FrameError::Correlation},
        {"p is the request's tag", write, "junk", 100, "junk", 102, FrameError::Correlation},
        {"state text bad", write, "junk", 101, result, 102, FrameError::Hex},
        {"result tag differs", write, state, 101, result, 103, FrameError::Correlation},
        {"other session", write, text_of(frame_from_board(opcode::State, S + 1, 101, 1, 4)), 101, result, 102, FrameError::Correlation},
        {"state of an older sequence", write, text_of(frame_from_board(opcode::State, S, 101, 1, 3)), 101, result, 102, FrameError::NotCompleted},
        {"busy", write, text_of(frame_from_board(opcode::State, S, 101, 3, 4)), 101, result, 102, FrameError::Pending},
        {"result of another command", write, state, 101, text_of(frame_from_board(0x83, S, 102, 0x5A, 4)), 102, FrameError::NotCompleted},
        {"result holds 0x5B", write, state, 101, text_of(frame_from_board(0x82, S, 102, 0x5B, 4)), 102, FrameError::NotCompleted},
    };
    for (const auto& c : cases) {
        auto matched = frame_matches(c.request, c.state, c.p, c.result, c.q);
        ASSERT_FALSE(matched) << c.what;
        EXPECT_EQ(matched.error(), c.error) << c.what;
    }
}

TEST(SessionFrame, StatusWordDecodes) {
    // With all 16 low bits set, the low byte is the core status and each flag checked above it
    // must be true.
    const auto all = check_status_snapshot(0xFFFF).value();
    EXPECT_EQ(all.core_status, 255);
    EXPECT_TRUE(all.effective_reset_n && all.effective_io_released && all.physical_key_reset_n && all.physical_sw_release);
    EXPECT_TRUE(all.gpio_in[0] && all.gpio_in[1] && all.gpio_io[0] && all.gpio_io[1]);
    // 0x1234 has the low byte 0x34 and, above it, only bits 9 and 12 set. Those two show up as
    // effective_io_released and gpio_in[0], while the reset flag and gpio_in[1] stay false.
    const auto some = check_status_snapshot(0x1200 | 0x34).value();
    EXPECT_EQ(some.core_status, 0x34);
    EXPECT_FALSE(some.effective_reset_n);
    EXPECT_TRUE(some.effective_io_released);
    EXPECT_TRUE(some.gpio_in[0]);
    EXPECT_FALSE(some.gpio_in[1]);
    // 0x10000 sets bit 16, the first one above the status word. It is refused rather than ignored.
    EXPECT_EQ(check_status_snapshot(0x10000).error(), "Snapshot reserved bits are nonzero.");
}

namespace {
// Shared by the fake source and the test below. A plain function pointer cannot carry state, so
// the next value and the call count live here, and the test sets them before the checks that
// depend on them.
int g_draws = 0;
std::uint64_t g_next = 0;
// Writes g_next with the highest byte first, so 42 becomes seven zero bytes and then 2A. It suits
// buffers of up to eight bytes, since a longer one would shift by 64 bits or more. The value does
// not advance, so repeated draws give the same tag.
bool counting_random(std::span<unsigned char> out) {
    ++g_draws;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned char>(g_next >> (8 * (out.size() - 1 - i)));
    return true;
}
bool failing_random(std::span<unsigned char>) { return false; }
}  // namespace

TEST(SessionTags, NeverRepeatedNeverZeroAndBudgeted) {
    De1Session session;
    g_next = 42;
    // The accepted tag is recorded in the session, which is what turns the next draw of 42 into a
    // collision.
    EXPECT_EQ(new_de1_session_tag(session, counting_random).value(), 42u);
    g_draws = 0;
    auto again = new_de1_session_tag(session, counting_random);  // only 42 and 0 would come
    EXPECT_EQ(again.error(), "DE1 random tag collision budget exhausted.");
    // A collision is drawn again, but only up to eight times in all; without that limit a stuck
    // source would loop forever.
    EXPECT_EQ(g_draws, 8);
    g_next = 0;
    // Zero is rejected like a repeated tag and uses up the same eight draws, because a frame with
    // tag 0 is not valid.
    EXPECT_EQ(new_de1_session_tag(session, counting_random).error(), "DE1 random tag collision budget exhausted.");
    EXPECT_EQ(new_de1_session_tag(session, failing_random).error(), "DE1 OS randomness unavailable.");
    // Failed attempts leave no trace: after the two exhausted budgets and the failing source, the
    // set still holds only 42.
    EXPECT_EQ(session.used_tags.size(), 1u);

    // Fills the set up to the budget with made-up tags from 1001 upward, which stay clear of the
    // 42 already there. The loop tests the size of the set, so it stops exactly at the budget.
    for (std::uint64_t t = 1; session.used_tags.size() < kTagBudget; ++t) session.used_tags.insert(t + 1000);
    g_draws = 0;
    EXPECT_EQ(new_de1_session_tag(session, counting_random).error(), "DE1 session tag budget exhausted; no tags reused.");
    // No draw at all shows that the budget is checked before the random source is asked.
    EXPECT_EQ(g_draws, 0);

    // Uses the default random source. The two tags differ by rule and not by luck, since the first
    // is in the used set when the second is drawn.
    De1Session fresh;
    const auto a = new_de1_session_tag(fresh).value();
    const auto b = new_de1_session_tag(fresh).value();
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
}
