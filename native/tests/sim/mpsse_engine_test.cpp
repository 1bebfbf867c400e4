#include <gtest/gtest.h>

#include "core/scenario.h"
#include "core/sim_chain.h"
#include "ftd2xx/mpsse_engine.h"

using namespace qv::sim;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes drain(MpsseEngine& e) {
    Bytes out(e.rx().begin(), e.rx().end());
    e.rx().clear();
    return out;
}

void send(MpsseEngine& e, const Bytes& bytes) { e.write(bytes.data(), bytes.size()); }

// The 51-byte chain read of the FTDI IDCODE scan: reset, to Shift-DR, 256 bits of ones in and out.
Bytes idcode_scan_command() {
    Bytes cmd = {0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x02, 0x01, 0x39, 0x1F, 0x00};
    cmd.insert(cmd.end(), 32, 0xFF);
    cmd.insert(cmd.end(), {0x4B, 0x01, 0x03, 0x4B, 0x00, 0x00, 0x87});
    return cmd;
}

// The 25-byte read check: the first 32 bits again, ending with a 7-bit and a TMS read.
const Bytes kReadCheck = {0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x02, 0x01, 0x39, 0x02, 0x00, 0xFF,
                          0xFF, 0xFF, 0x3B, 0x06, 0xFF, 0x6B, 0x00, 0x81, 0x4B, 0x01, 0x01, 0x87};

std::uint32_t read_check_word(const Bytes& b) {
    return b[0] | (b[1] << 8) | (b[2] << 16) |
           (static_cast<std::uint32_t>((b[4] & 0x80) | (b[3] >> 1)) << 24);
}

ChainSpec one_tap(std::uint32_t idcode) {
    auto s = parse_scenario(R"({"chains":{"c":{"devices":[{"name":"fpga","ir_length":10,
        "idcode":")" + std::to_string(idcode) + R"(","instructions":{"IDCODE":"0000000110"}}]}}})",
                            ".");
    EXPECT_TRUE(s) << (s ? "" : s.error());
    return s->chains.at("c");
}

}  // namespace

TEST(MpsseEngine, AnswersBadCommandsAndSynchronises) {
    MpsseEngine e(nullptr, {});
    send(e, {0xAA, 0x87});
    EXPECT_EQ(drain(e), (Bytes{0xFA, 0xAA}));
    send(e, {0xAB, 0x00});  // 0x00 is no command either
    EXPECT_EQ(drain(e), (Bytes{0xFA, 0xAB, 0xFA, 0x00}));

    MpsseFaults one_byte;
    one_byte.bad_command_reply = Bytes{0xFA};
    MpsseEngine short_sync(nullptr, one_byte);
    send(short_sync, {0xAA, 0x87});
    EXPECT_EQ(drain(short_sync), (Bytes{0xFA}));
}

TEST(MpsseEngine, ClockDivisorFollowsTheMasterClock) {
    struct Case {
        Bytes commands;
        std::uint32_t hz;
    };
    const Case cases[] = {
        {{0x86, 0x00, 0x00}, 6000000},                    // prescaler on after reset: 12 MHz master
        {{0x8A, 0x86, 0x00, 0x00}, 30000000},
        {{0x8A, 0x86, 0x09, 0x00}, 3000000},
        {{0x8A, 0x86, 0x1D, 0x00}, 1000000},
        {{0x8A, 0x86, 0x01, 0x00}, 15000000},
        {{0x8A, 0x8B, 0x86, 0x04, 0x00}, 1200000},  // prescaler back on
    };
    for (const Case& c : cases) {
        MpsseEngine e(nullptr, {});
        send(e, c.commands);
        EXPECT_EQ(e.tck_hz(), c.hz);
        EXPECT_TRUE(e.rx().empty());
    }
    MpsseEngine init(nullptr, {});
    send(init, {0x8A, 0x97, 0x8D, 0x80, 0x08, 0x0B});
    EXPECT_FALSE(init.divide_by_5());
    EXPECT_FALSE(init.adaptive_clocking());
    EXPECT_FALSE(init.three_phase());
    EXPECT_EQ(init.low_value(), 0x08);
    EXPECT_EQ(init.low_direction(), 0x0B);
}

TEST(MpsseEngine, CommandsSplitAcrossWritesRunOnceComplete) {
    ChainSpec spec = one_tap(0x02D120DD);
    SimChain chain(spec, nullptr);
    MpsseEngine e(&chain, {});
    const Bytes cmd = idcode_scan_command();
    for (std::size_t i = 0; i < cmd.size(); i += 7) {
        const std::size_t n = std::min<std::size_t>(7, cmd.size() - i);
        e.write(cmd.data() + i, n);
    }
    Bytes answer = drain(e);
    ASSERT_EQ(answer.size(), 32u);
    EXPECT_EQ((Bytes{answer.begin(), answer.begin() + 4}), (Bytes{0xDD, 0x20, 0xD1, 0x02}));
    for (std::size_t i = 4; i < 32; ++i) EXPECT_EQ(answer[i], 0xFF) << i;
}

TEST(MpsseEngine, BitModeReadsFillFromTheTop) {
    ChainSpec spec = one_tap(0x02D120DD);
    SimChain chain(spec, nullptr);
    MpsseEngine e(&chain, {});
    send(e, kReadCheck);
    Bytes answer = drain(e);
    ASSERT_EQ(answer.size(), 5u);
    // 7 bits read by 0x3B land in bits 1..7; the TMS read lands in bit 7.
    EXPECT_EQ(answer[3], (0x02 << 1) & 0xFE);
    EXPECT_EQ(answer[4] & 0x80, 0x00);
    EXPECT_EQ(read_check_word(answer), 0x02D120DDu);

    // An adapter that fills bit reads from the bottom gives a different word.
    MpsseFaults corrupt;
    corrupt.corrupt_bit_reads = true;
    SimChain chain2(spec, nullptr);
    MpsseEngine bad(&chain2, corrupt);
    send(bad, kReadCheck);
    EXPECT_NE(read_check_word(drain(bad)), 0x02D120DDu);
}

TEST(MpsseEngine, ShiftsMsbFirstAndWithoutRead) {
    // Through a 1-bit BYPASS register every bit comes back one clock late.
    auto s = parse_scenario(R"({"chains":{"c":{"devices":[{"ir_length":2}]}}})", ".");
    ASSERT_TRUE(s) << s.error();
    SimChain chain(s->chains.at("c"), nullptr);
    MpsseEngine e(&chain, {});
    send(e, {0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x02, 0x01});  // reset, idle, Shift-DR
    send(e, {0x11, 0x00, 0x00, 0xA5});  // MSB first, no read: leaves A5's last bit (1) in BYPASS
    EXPECT_TRUE(e.rx().empty());
    send(e, {0x31, 0x00, 0x00, 0x3C});  // MSB first in and out: 1, then 0 0 1 1 1 1 0
    EXPECT_EQ(drain(e), (Bytes{0x9E}));
}

TEST(MpsseEngine, TckAboveTheLimitReadsOnes) {
    ChainSpec spec = one_tap(0x02D120DD);
    MpsseFaults limit;
    limit.max_tck_hz = 6000000;
    for (const auto& [divisor, first_byte] : {std::pair<std::uint8_t, std::uint8_t>{0x00, 0xFF}, {0x09, 0xDD}}) {
        SimChain chain(spec, nullptr);
        MpsseEngine e(&chain, limit);
        send(e, {0x8A, 0x86, divisor, 0x00});
        send(e, idcode_scan_command());
        EXPECT_EQ(drain(e).front(), first_byte) << static_cast<int>(divisor);
    }
}
