// The MPSSE byte layout of a capture: instruction load, per-scan capture and the rebuild of the
// register from what the chip sends back.
#include "backends/ftdi_mpsse/mpsse_scan_commands.h"

#include <gtest/gtest.h>

#include <random>

namespace qv::backends {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes dr_scan(std::uint32_t dr_length) {
    Bytes out;
    ftdi_mpsse::append_dr_scan(out, Bytes((dr_length + 7) / 8, 0), dr_length);
    return out;
}

TEST(MpsseScanCommands, DataRegisterScanPerLength) {
    struct Case {
        std::uint32_t dr_length;
        Bytes expected;
        std::size_t readback;
    };
    const Case cases[] = {
        {1, {0x4B, 0x02, 0x01, 0x6B, 0x00, 0x01, 0x4B, 0x01, 0x01}, 1},
        {8, {0x4B, 0x02, 0x01, 0x3B, 0x06, 0x00, 0x6B, 0x00, 0x01, 0x4B, 0x01, 0x01}, 2},
        {9, {0x4B, 0x02, 0x01, 0x39, 0x00, 0x00, 0x00, 0x6B, 0x00, 0x01, 0x4B, 0x01, 0x01}, 2},
        {12, {0x4B, 0x02, 0x01, 0x39, 0x00, 0x00, 0x00, 0x3B, 0x02, 0x00, 0x6B, 0x00, 0x01, 0x4B, 0x01, 0x01}, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dr_scan(c.dr_length), c.expected) << c.dr_length;
        EXPECT_EQ((ftdi_mpsse::MpsseScanGeometry{1, c.dr_length}.readback_bytes_per_scan()), c.readback) << c.dr_length;
    }
}

TEST(MpsseScanCommands, InstructionLoadPerLength) {
    // IR 10 = 0x2C0: the first byte whole, one bit with 0x1B, the last bit (1) with TMS.
    Bytes ten;
    ftdi_mpsse::append_ir_load(ten, Bytes{0xC0, 0x02}, 10);
    EXPECT_EQ(ten, (Bytes{0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x03, 0x03, 0x19, 0x00, 0x00, 0xC0, 0x1B, 0x00,
                          0x02, 0x4B, 0x00, 0x81, 0x4B, 0x01, 0x01}));
    // IR 1: no byte or bit command, the single bit goes with TMS.
    Bytes one;
    ftdi_mpsse::append_ir_load(one, Bytes{0x00}, 1);
    EXPECT_EQ(one, (Bytes{0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x03, 0x03, 0x4B, 0x00, 0x01, 0x4B, 0x01, 0x01}));
    // Bytes past the instruction never reach TDI: the last bit comes from the byte that holds it.
    Bytes padded;
    ftdi_mpsse::append_ir_load(padded, Bytes{0x05, 0xFF}, 4);
    EXPECT_EQ(padded, (Bytes{0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x03, 0x03, 0x1B, 0x02, 0x05, 0x4B, 0x00, 0x01,
                             0x4B, 0x01, 0x01}));
}

TEST(MpsseScanCommands, OnlyTheFirstBatchResetsAndLoadsTheInstruction) {
    const ftdi_mpsse::MpsseScanGeometry geometry{10, 9};
    const Bytes ir{0x05, 0x00};
    const Bytes fill(2, 0);
    const Bytes first = ftdi_mpsse::build_scan_batch_command(ir, fill, geometry, 3, true);
    const Bytes later = ftdi_mpsse::build_scan_batch_command(ir, fill, geometry, 3, false);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 3), (Bytes{0x4B, 0x04, 0xFF}));
    EXPECT_EQ(Bytes(later.begin(), later.begin() + 3), (Bytes{0x4B, 0x02, 0x01}));
    EXPECT_EQ(later.size(), 3 * dr_scan(9).size() + 1);
    EXPECT_EQ(later.back(), 0x87);
    EXPECT_EQ(first.back(), 0x87);
    // The instruction is never shifted by a later batch.
    EXPECT_EQ(std::search(later.begin(), later.end(), first.begin(), first.begin() + 9), later.end());
}

TEST(MpsseScanCommands, RegisterDataChecks) {
    const Bytes ok_ir{0x05, 0x00};
    struct Case {
        std::uint32_t ir_length;
        std::size_t ir_bytes;
        std::uint32_t dr_length;
        std::size_t dr_bytes;
        const char* refusal;  // null: accepted
    };
    const Case cases[] = {
        {10, 2, 9, 2, nullptr},
        {0, 2, 9, 2, "Invalid IR data for scan session"},
        {9, 1, 9, 2, "Invalid IR data for scan session"},
        {10, 2, 0, 2, "Invalid DR data for scan session"},
        {10, 2, 17, 2, "Invalid DR data for scan session"},
        {10, 2, 524'296, 65'537, nullptr},
        {10, 2, 524'297, 65'538, "IR or DR length is longer than one MPSSE command can shift"},
        {524'297, 65'538, 9, 2, "IR or DR length is longer than one MPSSE command can shift"},
    };
    for (const Case& c : cases) {
        const auto verdict = ftdi_mpsse::check_mpsse_scan_data(Bytes(c.ir_bytes, 0), Bytes(c.dr_bytes, 0),
                                                   ftdi_mpsse::MpsseScanGeometry{c.ir_length, c.dr_length});
        const std::optional<std::string> expected = c.refusal ? std::optional<std::string>(c.refusal) : std::nullopt;
        EXPECT_EQ(verdict, expected) << c.ir_length << "/" << c.dr_length;
    }
    // The longest accepted register still fits one byte command: length field 0xFFFF.
    const Bytes longest = dr_scan(524'296);
    EXPECT_EQ(longest[3], 0x39);
    EXPECT_EQ(longest[4], 0xFF);
    EXPECT_EQ(longest[5], 0xFF);
}

// What the MPSSE engine returns for a register: whole bytes as they are, the s bits of the bit
// command in the top of their byte, the last bit (read with TMS) in bit 7.
Bytes readback_of(const std::vector<int>& bits) {
    const std::size_t len = bits.size();
    const std::size_t n = (len - 1) / 8;
    const std::size_t s = (len - 1) % 8;
    Bytes out;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t b = 0;
        for (std::size_t j = 0; j < 8; ++j) b |= static_cast<std::uint8_t>(bits[i * 8 + j] << j);
        out.push_back(b);
    }
    if (s > 0) {
        std::uint8_t b = 0;
        for (std::size_t j = 0; j < s; ++j) b |= static_cast<std::uint8_t>(bits[n * 8 + j] << (8 - s + j));
        b |= static_cast<std::uint8_t>((1u << (8 - s)) - 1);  // noise below the bits read
        out.push_back(b);
    }
    out.push_back(static_cast<std::uint8_t>(bits[len - 1] << 7 | 0x3F));  // low bits are noise
    return out;
}

TEST(MpsseScanCommands, RebuildGivesTheRegisterBitForBit) {
    std::mt19937 random(7);
    for (std::uint32_t len : {1u, 2u, 7u, 8u, 9u, 15u, 16u, 17u, 1485u}) {
        std::vector<int> bits(len);
        for (auto& b : bits) b = static_cast<int>(random() & 1);
        const Bytes chunk = readback_of(bits);
        ASSERT_EQ(chunk.size(), (ftdi_mpsse::MpsseScanGeometry{1, len}.readback_bytes_per_scan()));
        const Bytes rebuilt = ftdi_mpsse::rebuild_dr_bytes(chunk, len);
        ASSERT_EQ(rebuilt.size(), (len + 7) / 8);
        for (std::uint32_t k = 0; k < len; ++k)
            ASSERT_EQ((rebuilt[k / 8] >> (k % 8)) & 1, bits[k]) << "length " << len << " bit " << k;
        // Nothing above the register's length.
        if (len % 8) {
            EXPECT_EQ(rebuilt.back() >> (len % 8), 0) << len;
        }
    }
}

}  // namespace
}  // namespace qv::backends