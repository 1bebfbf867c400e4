// Reading openocd's Tcl-port replies.

#include <gtest/gtest.h>

#include "backends/debug_probe/tcl_replies.h"
#include "backends/openocd_tcl/tcl_messages.h"

namespace dp = qv::backends::debug_probe;
using dp::ProbeErrorKind;
namespace ot = qv::backends::openocd_tcl;
using ot::OpenOcdErrorKind;

// The wrapper puts catch's status in front of the command's result, so every reply reads "<status>
// <result>". Status 0 means success and any other number means the command failed.
TEST(TclReplies, WrappedReplyTellsSuccessFromFailure) {
    EXPECT_EQ(ot::wrap_command("init"),
              "set qv_status [catch {init} qv_result]; set qv_reply \"$qv_status $qv_result\"");
    // A command with no output still leaves the separating space after its status, so "0 " is a
    // success with an empty value.
    EXPECT_EQ(ot::unwrap_reply("0 ").value(), "");
    EXPECT_EQ(ot::unwrap_reply("0 running 1").value(), "running 1");
    const auto failed = ot::unwrap_reply("1 Target not examined yet\n");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, OpenOcdErrorKind::CommandFailed);
    EXPECT_EQ(failed.error().message(), "OpenOCD refused the request: Target not examined yet");
    // The status may be negative and the text after it empty: the failure is still reported, just
    // without detail.
    const auto code_only = ot::unwrap_reply("-107 ");
    ASSERT_FALSE(code_only);
    EXPECT_EQ(code_only.error().kind, OpenOcdErrorKind::CommandFailed);
    EXPECT_EQ(code_only.error().detail, "");
    // Without a number in front, the reply did not come from the wrapper, so it counts as neither
    // success nor refusal.
    for (const char* odd : {"", "invalid command name", "x 1"})
        EXPECT_EQ(ot::unwrap_reply(odd).error().kind, OpenOcdErrorKind::UnexpectedReply) << odd;
}

TEST(TclReplies, MemoryWordsFollowTheAddressesLineByLine) {
    EXPECT_EQ(dp::parse_memory_words("0x20000000: c0ffee00 12345678 \n", 0x20000000, 2).value(),
              (std::vector<std::uint32_t>{0xC0FFEE00, 0x12345678}));
    // A line holds eight words of four bytes, so the second starts 0x20 after the first, at
    // 0x20000020, with the ninth word.
    const std::string nine = "0x20000000: 00000000 00000001 00000002 00000003 00000004 00000005 00000006 00000007 \n"
                             "0x20000020: 00000008 \n";
    EXPECT_EQ(dp::parse_memory_words(nine, 0x20000000, 9).value().back(), 8u);

    // In the gap case the first line holds one word, so the next would have to start at
    // 0x20000004.
    const std::pair<std::string, std::size_t> bad[] = {
        {"0x20000000: c0ffee00 \n", 2},                         // too few words
        {"0x20000004: c0ffee00 \n", 1},                         // another address
        {"0x20000000: 00000000 \n0x20000008: 00000001 \n", 2},  // a gap between lines
        {"0x20000000: c0ffeg00 \n", 1},                         // not hex
        {"0x20000000: ffee00 \n", 1},                           // not a whole word
        {"mdw failed\n", 1},
        {"", 1},
    };
    for (const auto& [reply, count] : bad)
        EXPECT_EQ(dp::parse_memory_words(reply, 0x20000000, count).error().kind, ProbeErrorKind::UnexpectedReply)
            << reply;
}

TEST(TclReplies, CoreStateReadsDhcsrOfARunningCore) {
    // Bit 18 of DHCSR marks a sleeping core and bit 19 a locked-up one. 0x01070003 has only bit 18
    // of the two, 0x010b0003 only bit 19. 0x010f0003 has both, and lockup wins.
    const std::pair<std::string, dp::CoreState> cases[] = {
        {"running", dp::CoreState::Running},
        {"halted", dp::CoreState::Halted},
        {"unknown", dp::CoreState::Unknown},
        {"reset", dp::CoreState::Unknown},
        {"running 0xe000edf0: 01030003 \n", dp::CoreState::Running},
        {"running 0xe000edf0: 01070003 \n", dp::CoreState::Sleeping},
        {"running 0xe000edf0: 010b0003 \n", dp::CoreState::LockedUp},
        {"running 0xe000edf0: 010f0003 \n", dp::CoreState::LockedUp},
    };
    for (const auto& [reply, state] : cases) EXPECT_EQ(dp::parse_core_state(reply).value(), state) << reply;
    // The last reply has the right shape but reads 0xe000edf4, the register after DHCSR.
    for (const char* odd : {"", "sleeping", "running 0xe000edf4: 00000000 \n"})
        EXPECT_EQ(dp::parse_core_state(odd).error().kind, ProbeErrorKind::UnexpectedReply) << odd;
}

TEST(TclReplies, CountsAndLastErrorLine) {
    EXPECT_EQ(dp::parse_count("2").value(), 2u);
    EXPECT_EQ(dp::parse_count(" 1\n").value(), 1u);
    EXPECT_EQ(dp::parse_count("two").error().kind, ProbeErrorKind::UnexpectedReply);
    // Of two errors the later one counts, without its "Error: " prefix, and lines of other levels
    // after it are passed over.
    EXPECT_EQ(ot::last_error_line("Info : x\nError: open failed\nWarn : y\nError: no device found\nInfo : z\n"),
              "no device found");
    EXPECT_EQ(ot::last_error_line("Info : all well\n"), "");
}
