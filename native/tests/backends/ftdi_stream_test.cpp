// Pure parts of the FTDI path: TCK divisors, the IDCODE stream and the single-TAP verdict.
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "backends/ftdi_mpsse/mpsse_link.h"

#include <gtest/gtest.h>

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

TEST(FtdiIdcodeStream, Decoding) {
    const auto one = backends::ftdi_mpsse::decode_ftdi_idcodes(stream({0x02D120DD}));
    ASSERT_TRUE(one.ok());
    ASSERT_EQ(one->devices.size(), 1u);
    EXPECT_EQ(one->devices[0], (backends::ChainDevice{"02D120DD", "Unknown FTDI JTAG device", 1, false}));
    EXPECT_EQ(one->cable, "FTDI MPSSE");
    EXPECT_EQ(one->capture_target, 0u);
    EXPECT_EQ(one->raw_output.size(), 95u);
    EXPECT_TRUE(one->raw_output.starts_with("DD 20 D1 02 FF"));
    EXPECT_EQ(backends::ftdi_mpsse::ftdi_single_tap_verdict(&one.value()), std::nullopt);

    const auto two = backends::ftdi_mpsse::decode_ftdi_idcodes(stream({0x4BA00477, 0x02D120DD}));
    ASSERT_EQ(two->devices.size(), 2u);
    EXPECT_EQ(two->devices[1].position, 2u);
    EXPECT_TRUE(backends::ftdi_mpsse::ftdi_single_tap_verdict(&two.value())->starts_with("The FTDI JTAG chain returned 2 IDCODEs:"));

    // A BYPASS TAP after the IDCODE shifts the rest by one bit: the next word has bit 0 clear.
    const auto bypass = backends::ftdi_mpsse::decode_ftdi_idcodes(stream({0x02D120DD, 0xFFFFFFFE}));
    ASSERT_EQ(bypass->devices.size(), 1u);
    EXPECT_TRUE(backends::ftdi_mpsse::ftdi_single_tap_verdict(&bypass.value())->starts_with("The FTDI JTAG chain has another TAP after"));

    const auto first_bad = backends::ftdi_mpsse::decode_ftdi_idcodes(stream({0x02D120DC, 0x02D120DD}));
    EXPECT_TRUE(first_bad.error().starts_with("No valid JTAG IDCODE was returned by the FTDI chain: DC 20 D1 02"));
    backends::ftdi_mpsse::IdcodeScanBytes zeros{};
    EXPECT_EQ(backends::ftdi_mpsse::decode_ftdi_idcodes(zeros).error(),
              "No valid JTAG IDCODE was returned by the FTDI chain: " + backends::ftdi_mpsse::format_idcode_scan_bytes(zeros));
    EXPECT_FALSE(backends::ftdi_mpsse::decode_ftdi_idcodes(stream({})).ok());
}

TEST(FtdiIdcodeStream, SingleTapVerdictTexts) {
    const std::string tail =
        "FTDI waveform capture supports a JTAG chain with one TAP only until multi-device chains get per-device "
        "BYPASS handling. Start Scan was blocked.";
    EXPECT_EQ(backends::ftdi_mpsse::ftdi_single_tap_verdict(nullptr),
              "The FTDI JTAG chain has not been read for this connection; Start Scan was blocked.");
    backends::ChainScanReport report;
    report.cable = "USB-Blaster";
    report.devices = {{"02D120DD", "x", 1, false}};
    EXPECT_EQ(backends::ftdi_mpsse::ftdi_single_tap_verdict(&report), "The JTAG chain was not read through FTDI for this connection. " + tail);
    report.cable = "FTDI MPSSE";
    EXPECT_EQ(backends::ftdi_mpsse::ftdi_single_tap_verdict(&report), "The FTDI IDCODE stream is too short to prove one TAP. " + tail);
    report.raw_output = "DD 20 D1 02 +0FF 00ff";
    EXPECT_EQ(backends::ftdi_mpsse::ftdi_single_tap_verdict(&report), std::nullopt);
    report.raw_output = "DD 20 D1 02 1FF";
    EXPECT_EQ(backends::ftdi_mpsse::ftdi_single_tap_verdict(&report), "The FTDI IDCODE stream could not be checked. " + tail);
    report.raw_output = "DD 20 D1 02 -1";
    EXPECT_EQ(backends::ftdi_mpsse::ftdi_single_tap_verdict(&report), "The FTDI IDCODE stream could not be checked. " + tail);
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
