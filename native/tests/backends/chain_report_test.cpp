/*
 * Checks how IDCODE texts are parsed, compared with a BSDL's value under a mask, and used to
 * decide whether the device at the chain's capture target is the expected one. Results of that
 * comparison, or its error text, then become the messages shown to the user, and the setup
 * progress depends on the same kind of match. Several tests start from the two-device chain of
 * de1_chain, which returns a fresh report on every call, so changes in one place do not reach
 * another. The exact error strings also pin which input is checked first.
 */
#include "backends/chain_report.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace qv::hardware {
namespace {

TEST(IdcodeText, StrictAndLenientParsers) {
    // The strict parser trims blanks, removes one 0x or 0X and then wants exactly eight hex
    // digits.
    for (const char* text : {"0x02d120dd", "  02D120DD  ", "0X02D120DD"}) {
        EXPECT_EQ(backends::parse_full_idcode_hex(text), 0x02D120DDu) << text;
    }
    // After one prefix is removed from 0x0x02D120DD the second remains and spoils it. 02D12ODD
    // contains the letter O, and +2D120DD has eight characters but only seven digits.
    for (const char* text : {"2D120DD", "0x0x02D120DD", "", "0x", "02D120DDD", "02D12ODD", "+2D120DD"}) {
        EXPECT_EQ(backends::parse_full_idcode_hex(text), std::nullopt) << text;
    }
    backends::ChainScanReport report;
    report.devices = {{"2D120DD", "", 1, false}, {"0x4ba00477", "", 2, true}};
    // The lenient form fills short IDCODEs with zeros on the left, so 2D120DD, refused above,
    // becomes 0x02D120DD here.
    EXPECT_EQ(backends::next_hex_idcode(report), (std::vector<std::uint32_t>{0x02D120DD, 0x4BA00477}));
    report.devices.push_back({"", "", 3, false});
    // One unusable IDCODE voids the whole list, so a caller never gets a list that is shorter than
    // the chain.
    EXPECT_EQ(backends::next_hex_idcode(report), std::nullopt);
    report.devices.back().idcode = "123456789";
    EXPECT_EQ(backends::next_hex_idcode(report), std::nullopt);
    EXPECT_EQ(backends::format_idcode(0x2D120DD), "02D120DD");
    EXPECT_EQ(backends::format_idcode_0x(0xabc), "0x00000ABC");
}

TEST(CompareIdcodeUnderMask, MatchesAndErrorsInOrder) {
    // The mask clears the top four bits: F2D120DD becomes 02D120DD and matches. The comparison
    // still reports the physical value unmasked.
    auto c = backends::compare_idcode_under_mask("0x02D120DD", std::string("0x0FFFFFFF"), "F2D120DD");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.value(), (backends::IdcodeComparison{"0x02D120DD", "0x0FFFFFFF", "0xF2D120DD", true}));
    c = backends::compare_idcode_under_mask("0x02D120DD", std::nullopt, "F2D120DD");
    ASSERT_TRUE(c.ok());
    // Without a mask all 32 bits count, so the same pair no longer matches.
    EXPECT_FALSE(c->matches);
    EXPECT_EQ(c->mask, "0xFFFFFFFF");

    // The BSDL value is checked first, then the mask, then the physical IDCODE; the unusable "x"
    // goes unreported while an earlier input is bad. The text is quoted untrimmed, hence the two
    // blanks before bad.
    EXPECT_EQ(backends::compare_idcode_under_mask(" bad ", std::nullopt, "x").error(), "Invalid BSDL IDCODE value:  bad ");
    EXPECT_EQ(backends::compare_idcode_under_mask("02D120DD", std::string("zz"), "x").error(), "Invalid BSDL IDCODE mask: zz");
    // A zero mask would make every device match, so it is refused although both IDCODEs are equal.
    EXPECT_EQ(backends::compare_idcode_under_mask("02D120DD", std::string("00000000"), "02D120DD").error(),
              "BSDL IDCODE mask does not contain any fixed bits.");
    EXPECT_EQ(backends::compare_idcode_under_mask("02D120DD", std::nullopt, "2D120DD").error(),
              "Invalid physical IDCODE: 2D120DD");
}

backends::ChainScanReport de1_chain() {
    backends::ChainScanReport report;
    report.devices = {{"4BA00477", "SOCVHPS", 1, true}, {"02D120DD", "5CSEMA5", 2, false}};
    // An index from 0: it points at the 5CSEMA5, whose position is 2.
    report.capture_target = 1;
    report.cable = "DE-SoC [1-3]";
    return report;
}

TEST(CaptureTargetCheck, PatternsIdcodeAndMissingTarget) {
    backends::DeviceIdentity device{"cyclone", std::string("0x02D120DD"), std::nullopt, {}};
    // Without patterns, the single IDCODE value and its optional mask are used.
    EXPECT_TRUE(backends::check_capture_target_in_chain(device, de1_chain())->matches);

    // Patterns take precedence: the first match wins, otherwise the first comparison.
    device.idcode_patterns = {{"0x12345677", "0xFFFFFFFF"}, {"0x02D120DD", "0x0FFFFFFF"}};
    auto c = backends::check_capture_target_in_chain(device, de1_chain());
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c->matches);
    EXPECT_EQ(c->expected, "0x02D120DD");
    // Now neither pattern matches, and the reported comparison is that of the first pattern, not
    // of the last one tried.
    device.idcode_patterns[1].value = "0x0AAAAAAB";
    c = backends::check_capture_target_in_chain(device, de1_chain());
    EXPECT_FALSE(c->matches);
    EXPECT_EQ(c->expected, "0x12345677");
    // A malformed mask is returned as an error and does not count as a mere mismatch.
    device.idcode_patterns[0].mask = "bogus";
    EXPECT_EQ(backends::check_capture_target_in_chain(device, de1_chain()).error(), "Invalid BSDL IDCODE mask: bogus");

    backends::DeviceIdentity empty{"EP4", std::nullopt, std::nullopt, {}};
    EXPECT_EQ(backends::check_capture_target_in_chain(empty, de1_chain()).error(),
              "BSDL EP4 does not define a usable IDCODE_REGISTER; hardware scan is blocked.");

    backends::ChainScanReport hps_only;
    hps_only.devices = {{"4BA00477", "SOCVHPS", 1, true}};
    // The device still carries the bogus mask, yet the error is about the target, so the target is
    // looked up before any pattern is parsed.
    EXPECT_EQ(backends::check_capture_target_in_chain(device, hps_only).error(),
              "The physical JTAG chain has no capture target IDCODE.");
    backends::ChainScanReport out_of_range = de1_chain();
    // Index 5 in a list of two is treated like a missing target instead of reading past the end.
    out_of_range.capture_target = 5;
    EXPECT_EQ(backends::check_capture_target_in_chain(device, out_of_range).error(),
              "The physical JTAG chain has no capture target IDCODE.");
}

TEST(CaptureTargetCheck, PresentationTexts) {
    auto match = backends::present_idcode_check(backends::IdcodeComparison{"0x02D120DD", "0x0FFFFFFF", "0x02D120DD", true});
    EXPECT_TRUE(match.matches);
    EXPECT_EQ(match.log_message, "BSDL/device ID match: 0x02D120DD (mask 0x0FFFFFFF)");
    // A match only produces a log line; the detail text is filled in when the scan is blocked.
    EXPECT_EQ(match.jtag_detail, std::nullopt);
    auto mismatch = backends::present_idcode_check(backends::IdcodeComparison{"0x02D120DD", "0xFFFFFFFF", "0x4BA00477", false});
    EXPECT_EQ(mismatch.jtag_detail,
              "BSDL/device ID mismatch: expected 0x02D120DD with mask 0xFFFFFFFF, hardware returned 0x4BA00477. Start "
              "Scan was blocked.");
    EXPECT_EQ(mismatch.status_template, "BSDL/device ID mismatch; Start Scan blocked");
    EXPECT_EQ(mismatch.log_level, qv::activity::LogLevel::Error);
    // A failed check passes its error text on unchanged as the detail, and its status differs from
    // that of a mismatch.
    auto failed = backends::present_idcode_check(Result<backends::IdcodeComparison, std::string>(err(std::string("E"))));
    EXPECT_EQ(failed.status_template, "BSDL/device ID check failed; Start Scan blocked");
    EXPECT_EQ(failed.jtag_detail, "E");
}

TEST(SetupProgress, DecidedInOrder) {
    const backends::ChainScanReport chain = de1_chain();
    const backends::ChainScanReport empty_chain;
    const backends::DeviceIdentity matching{"c", std::string("02D120DD"), std::nullopt, {}};
    const backends::DeviceIdentity other{"c", std::string("12345677"), std::nullopt, {}};
    // The inputs build up: each step adds or changes a fact and keeps the earlier ones, so a new
    // answer comes from the latest change. The struct keeps the addresses of the chain and the
    // devices, which must outlive it.
    backends::SetupInputs in;
    EXPECT_EQ(backends::setup_progress(in), backends::SetupProgress::NoAdapter);
    in.adapters_listed = true;
    EXPECT_EQ(backends::setup_progress(in), backends::SetupProgress::NotConnected);
    in.adapter_connected = true;
    EXPECT_EQ(backends::setup_progress(in), backends::SetupProgress::ChainNotRead);
    // A report without devices counts as a chain that has not been read.
    in.chain_report = &empty_chain;
    EXPECT_EQ(backends::setup_progress(in), backends::SetupProgress::ChainNotRead);
    in.chain_report = &chain;
    in.selected_device = &other;
    EXPECT_EQ(backends::setup_progress(in), backends::SetupProgress::IdcodeMismatch);
    in.selected_device = &matching;
    EXPECT_EQ(backends::setup_progress(in), backends::SetupProgress::PinsUnnamed);
    in.pin_naming_skipped = true;
    EXPECT_EQ(backends::setup_progress(in), backends::SetupProgress::Ready);
    // A running scan takes precedence over Ready, although everything that made the setup ready
    // still holds.
    in.scan_running = true;
    EXPECT_EQ(backends::setup_progress(in), backends::SetupProgress::Scanning);
    EXPECT_EQ(backends::setup_guide_step(backends::SetupProgress::ChainNotRead), 0);
    EXPECT_EQ(backends::setup_guide_step(backends::SetupProgress::IdcodeMismatch), 1);
    EXPECT_EQ(backends::setup_guide_step(backends::SetupProgress::Scanning), 3);
}

TEST(ChainScanReport, SerializesWithSortedKeys) {
    backends::ChainScanReport report;
    report.cable = "FTDI MPSSE";
    report.capture_target = 0;
    report.devices = {{"02D120DD", "Unknown FTDI JTAG device", 1, false}};
    report.raw_output = "DD 20";
    EXPECT_EQ(report.serialize().dump(),
              R"({"cable":"FTDI MPSSE","capture_target":0,"devices":[{"idcode":"02D120DD","is_hps":false,)"
              R"("name":"Unknown FTDI JTAG device","position":1}],"raw_output":"DD 20"})");
    backends::ChainScanReport bare;
    // Unlike the adapter's serial number, an unset cable or target is written as null, so all four
    // keys are present even in an empty report.
    EXPECT_EQ(bare.serialize().dump(), R"({"cable":null,"capture_target":null,"devices":[],"raw_output":""})");
}

}  // namespace
}  // namespace qv::hardware
