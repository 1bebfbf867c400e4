// The chain rules shared by every link that shifts a whole chain: which TAPs are known by their
// IDCODE, the IR path check, and where the target sits in the instruction and data scans.
#include "backends/tap_chain/chain_layout.h"
#include "backends/tap_chain/ir_path_check.h"
#include "backends/tap_chain/known_taps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qv::backends::tap_chain {
namespace {

TEST(KnownTaps, ArmDebugPortsHaveAFourBitIr) {
    struct Case {
        std::uint32_t idcode;
        const char* name;  // nullptr: unknown
    };
    for (const Case& c : {Case{0x4BA00477, "SOCVHPS"}, Case{0x6BA00477, "ARM JTAG debug port"},
                          Case{0x2BA01477, "ARM JTAG debug port"}, Case{0x02D120DD, nullptr},
                          Case{0x4BA00476, nullptr}, Case{0x4BB00477, nullptr}}) {
        const KnownTapKind* kind = known_tap_kind(c.idcode);
        if (c.name == nullptr) {
            EXPECT_EQ(kind, nullptr) << std::hex << c.idcode;
            continue;
        }
        ASSERT_NE(kind, nullptr) << std::hex << c.idcode;
        EXPECT_EQ(kind->name, c.name);
        EXPECT_EQ(kind->ir_length, 4u);
        EXPECT_TRUE(kind->processor_debug_port);
    }
}

// What a chain of IRs with these true lengths and captures shifts out for the pattern of `total`.
std::vector<bool> cable_answer(const std::vector<std::vector<bool>>& captures_tdi_first, std::uint32_t total) {
    std::vector<bool> path;  // the TDO end's IR first
    for (auto it = captures_tdi_first.rbegin(); it != captures_tdi_first.rend(); ++it) path.insert(path.end(), it->begin(), it->end());
    const IrPathPattern pattern = ir_path_pattern(total);
    std::vector<bool> out;
    for (std::size_t k = 0; k < pattern.tdi.size(); ++k) out.push_back(k < path.size() ? path[k] : pattern.tdi[k - path.size()]);
    return out;
}

std::vector<bool> capture(std::uint32_t length) {
    std::vector<bool> bits(length, false);
    bits[0] = true;  // ...01
    return bits;
}

TEST(IrPathCheck, LengthsAreCheckedAgainstWhatTheCableShiftsOut) {
    const std::vector<std::vector<bool>> de1 = {capture(4), capture(10)};  // the HPS port, then the FPGA
    struct Case {
        const char* what;
        std::vector<std::uint32_t> given;
        std::optional<IrPathMismatch> expected;
        const char* text;
    };
    const Case cases[] = {
        {"right", {4, 10}, std::nullopt, ""},
        {"one short", {4, 9}, IrPathMismatch{IrPathMismatch::Kind::Length, 14, 0},
         "The instruction registers measure 14 bits in all where the given lengths add up to 13"},
        {"one long", {5, 10}, IrPathMismatch{IrPathMismatch::Kind::Length, 14, 0},
         "The instruction registers measure 14 bits in all where the given lengths add up to 15"},
        // The right total split wrongly: the FPGA's capture is read two bits early.
        {"split wrongly", {6, 8}, IrPathMismatch{IrPathMismatch::Kind::Capture, std::nullopt, 1},
         "TAP 1's instruction register does not capture 01 in its low bits: its length of 6 is wrong"},
    };
    for (const Case& c : cases) {
        std::uint32_t total = 0;
        for (std::uint32_t length : c.given) total += length;
        const auto found = check_ir_path(cable_answer(de1, total), c.given);
        EXPECT_EQ(found, c.expected) << c.what;
        if (found) EXPECT_EQ(ir_path_mismatch_text(*found, c.given), c.text) << c.what;
    }
    // TDO stuck high: no zero ever comes out.
    const std::vector<bool> stuck(4 + 10 + kIrPathMargin, true);
    const auto none = check_ir_path(stuck, std::vector<std::uint32_t>{4, 10});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->measured, std::nullopt);
}

TEST(IrPathCheck, PatternLeavesEveryTapInBypass) {
    const IrPathPattern pattern = ir_path_pattern(14);
    ASSERT_EQ(pattern.tdi.size(), 14u + kIrPathMargin);
    EXPECT_FALSE(pattern.tdi[0]);
    // The last 14 bits shifted, which stay in the IRs, are all ones.
    for (std::size_t k = pattern.tdi.size() - 14; k < pattern.tdi.size(); ++k) EXPECT_TRUE(pattern.tdi[k]);
    EXPECT_FALSE(pattern.tdo[14]);
    EXPECT_FALSE(pattern.mask[13]);
    EXPECT_TRUE(pattern.mask[14]);
}

TEST(ChainLayout, TargetGetsItsInstructionAndTheOthersBypass) {
    const std::vector<std::uint8_t> sample = {0x05, 0x00};  // 10-bit SAMPLE 0000000101
    // The DE1-SoC: the HPS port (4) at the TDI end, the FPGA (10) at the TDO end, shifted first.
    const ChainScanLayout de1 = chain_scan_layout(std::vector<std::uint32_t>{4, 10}, 1, sample, 1485);
    EXPECT_EQ(de1.ir_length, 14u);
    EXPECT_EQ(bits_of(de1.ir_bytes, 14), (std::vector<bool>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(de1.dr_length, 1486u);
    EXPECT_EQ(de1.dr_offset, 0u);

    // The target at the TDI end: its register comes out after the bypass bits nearer TDO.
    const ChainScanLayout first = chain_scan_layout(std::vector<std::uint32_t>{10, 4, 8}, 0, sample, 1485);
    EXPECT_EQ(first.ir_length, 22u);
    EXPECT_EQ(bits_of(first.ir_bytes, 22),
              (std::vector<bool>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(first.dr_length, 1487u);
    EXPECT_EQ(first.dr_offset, 2u);

    // Bits 2..12 of a scan, as the target's own register.
    const std::vector<std::uint8_t> scan = {0b1111'0100, 0b1010'1010};
    EXPECT_EQ(take_bits(scan, 2, 11), (std::vector<std::uint8_t>{0b1011'1101, 0b010}));
}

}  // namespace
}  // namespace qv::backends::tap_chain
