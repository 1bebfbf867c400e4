// Pure parts of the FTDI path: TCK divisors and the IDCODE stream.
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "backends/ftdi_mpsse/mpsse_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace qv::hardware {
namespace {

TEST(MpsseTck, DivisorAndActualFrequency) {
    struct Case {
        std::uint32_t requested;
        std::uint16_t divisor;
        std::uint32_t actual;
    };
    for (const Case& c : {Case{0, 29, 1'000'000}, Case{500'000, 29, 1'000'000}, Case{3'000'000, 9, 3'000'000},
                          Case{4'300'000, 6, 4'285'714}, Case{6'000'000, 4, 6'000'000},
                          Case{7'000'000, 4, 6'000'000}, Case{12'000'000, 2, 10'000'000},
                          Case{15'000'000, 1, 15'000'000}, Case{20'000'000, 1, 15'000'000},
                          Case{24'000'000, 1, 15'000'000}, Case{100'000'000, 1, 15'000'000}}) {
        const backends::ftdi_mpsse::TckSetting s = backends::ftdi_mpsse::mpsse_tck_setting(c.requested);
        EXPECT_EQ(s.divisor, c.divisor) << c.requested;
        EXPECT_EQ(s.actual_hz, c.actual) << c.requested;
    }
    EXPECT_EQ(backends::ftdi_mpsse::format_mhz(6'000'000), "6.000");
    EXPECT_EQ(backends::ftdi_mpsse::format_mhz(15'000'000), "15.000");
    EXPECT_EQ(backends::ftdi_mpsse::format_mhz(1'500'000), "1.500");
    EXPECT_EQ(backends::ftdi_mpsse::format_mhz(4'285'714), "4.286");  // rounded, not cut
    EXPECT_EQ(backends::ftdi_mpsse::format_mhz(999'999'999), "1000.000");
}

backends::ftdi_mpsse::IdcodeScanBytes stream(std::initializer_list<std::uint32_t> words) {
    backends::ftdi_mpsse::IdcodeScanBytes bytes;
    bytes.fill(0xFF);
    std::size_t i = 0;
    for (std::uint32_t w : words) {
        for (int b = 0; b < 4; ++b) bytes[i++] = static_cast<std::uint8_t>(w >> (8 * b));
    }
    return bytes;
}

// Bits as they leave TDO: each entry is an IDCODE (32 bits) or, for nothing, one BYPASS zero.
backends::ftdi_mpsse::IdcodeScanBytes bit_stream(std::initializer_list<std::optional<std::uint32_t>> taps) {
    backends::ftdi_mpsse::IdcodeScanBytes bytes;
    bytes.fill(0xFF);
    std::size_t at = 0;
    const auto put = [&](bool bit) {
        if (!bit) bytes[at / 8] = static_cast<std::uint8_t>(bytes[at / 8] & ~(1u << (at % 8)));
        ++at;
    };
    for (const auto& tap : taps) {
        if (!tap) put(false);
        else
            for (int k = 0; k < 32; ++k) put(((*tap >> k) & 1) != 0);
    }
    return bytes;
}

TEST(FtdiIdcodeStream, ListsFromTheTdiEndWithKnownTapsNamed) {
    using backends::ChainDevice;
    const auto one = backends::ftdi_mpsse::decode_ftdi_idcodes(stream({0x02D120DD}));
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(one->devices, (std::vector<ChainDevice>{{"02D120DD", "Unknown FTDI JTAG device", 1, false}}));
    EXPECT_EQ(one->cable, "FTDI MPSSE");
    EXPECT_EQ(one->capture_target, 0u);
    EXPECT_EQ(one->raw_output.size(), 95u);
    EXPECT_TRUE(one->raw_output.starts_with("DD 20 D1 02 FF"));
    EXPECT_EQ(backends::ftdi_mpsse::parse_idcode_scan_bytes(one->raw_output), stream({0x02D120DD}));

    // The DE1-SoC: the FPGA sits at the TDO end and comes out first, yet Quartus lists the HPS
    // debug port first; the listing follows Quartus, and the FPGA is the capture target.
    const auto de1 = backends::ftdi_mpsse::decode_ftdi_idcodes(stream({0x02D120DD, 0x4BA00477}));
    ASSERT_TRUE(de1.ok());
    EXPECT_EQ(de1->devices, (std::vector<ChainDevice>{{"4BA00477", "SOCVHPS", 1, true},
                                                      {"02D120DD", "Unknown FTDI JTAG device", 2, false}}));
    EXPECT_EQ(de1->capture_target, 1u);

    // Any other ARM JTAG debug port is known by its kind; a TAP without IDCODE is left out of the
    // listing but kept in the chain.
    const auto bits = bit_stream({0x02D120DD, std::nullopt, 0x6BA02477});
    const auto arm = backends::ftdi_mpsse::decode_ftdi_idcodes(bits);
    ASSERT_TRUE(arm.ok());
    EXPECT_EQ(arm->devices, (std::vector<ChainDevice>{{"6BA02477", "ARM JTAG debug port", 1, true},
                                                      {"02D120DD", "Unknown FTDI JTAG device", 2, false}}));
    EXPECT_EQ(backends::ftdi_mpsse::decode_ftdi_chain(bits).value(),
              (std::vector<std::optional<std::uint32_t>>{0x6BA02477, std::nullopt, 0x02D120DD}));
}

TEST(FtdiIdcodeStream, StreamsWithoutAChainAreRefused) {
    backends::ftdi_mpsse::IdcodeScanBytes zeros{};
    EXPECT_EQ(backends::ftdi_mpsse::decode_ftdi_idcodes(zeros).error(),
              "No valid JTAG IDCODE was returned by the FTDI chain: " + backends::ftdi_mpsse::format_idcode_scan_bytes(zeros));
    EXPECT_FALSE(backends::ftdi_mpsse::decode_ftdi_idcodes(stream({})).ok());  // TDO high throughout
    // Eight IDCODEs fill the stream: where the chain ends cannot be seen.
    EXPECT_FALSE(backends::ftdi_mpsse::decode_ftdi_idcodes(stream({1, 3, 5, 7, 9, 11, 13, 15})).ok());
    EXPECT_EQ(backends::ftdi_mpsse::parse_idcode_scan_bytes("DD 20"), std::nullopt);
}

TEST(FtdiIdcodeStream, CommandsAndBitModeWord) {
    const auto scan = backends::ftdi_mpsse::idcode_scan_command();
    ASSERT_EQ(scan.size(), 51u);
    EXPECT_EQ(scan[9], 0x39);
    EXPECT_EQ(scan.back(), 0x87);
    EXPECT_EQ(backends::ftdi_mpsse::idcode_read_check_command().size(), 25u);
    // 0x02D120DD: bytes 0..2 direct, bits 24..30 arrive in the top of b3, bit 31 in the top of b4.
    const std::uint32_t word = 0x82D120DD;
    const std::uint8_t b3 = static_cast<std::uint8_t>((word >> 24 & 0x7F) << 1);
    const std::uint8_t b4 = static_cast<std::uint8_t>(word >> 31 << 7);
    EXPECT_EQ(backends::ftdi_mpsse::read_check_word({0xDD, 0x20, 0xD1, b3, b4}), word);
}

}  // namespace
}  // namespace qv::hardware
