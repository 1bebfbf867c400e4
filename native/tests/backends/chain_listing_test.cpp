// Chain listings of the vendor tools: jtagconfig sections and Vivado marker lines.
#include "backends/quartus/jtagconfig_listing.h"
#include "backends/vivado/vivado_chain_script.h"

#include <gtest/gtest.h>

namespace qv::hardware {
namespace {

// Shared by the parsing and matching tests. It combines a line before the first cable, CRLF line
// ends, a repeated device, an IDCODE with 0x, and a cable whose chain could not be read.
constexpr const char* kTwoCables =
    "warning: something first\r\n"
    "1) DE-SoC [1-3]\r\n"
    "  4BA00477   SOCVHPS\r\n"
    "  02D120DD   5CSEBA6(.|ES)/5CSEMA6/..\r\n"
    "  02D120DD   5CSEBA6(.|ES)/5CSEMA6/..\r\n"
    "  0x02D120DD   another   name\r\n"
    "2) USB-Blaster [2-1.4]\r\n"
    "  Unable to read device chain - JTAG chain broken\r\n";

TEST(JtagconfigListing, SectionsDevicesAndHpsMarks) {
    const auto reports = backends::quartus::build_quartus_chain(kTwoCables);
    ASSERT_EQ(reports.size(), 2u);
    const backends::ChainScanReport& de1 = reports[0];
    EXPECT_EQ(de1.cable, "DE-SoC [1-3]");
    ASSERT_EQ(de1.devices.size(), 3u);  // the repeated line is taken once
    // The fields are IDCODE, name, position and HPS mark. Positions count the kept devices from 1,
    // so the fourth device line gets position 3 after the repeat is dropped. It has the same
    // IDCODE as the second but another name, so it is not a repeat.
    EXPECT_EQ(de1.devices[0], (backends::ChainDevice{"4BA00477", "SOCVHPS", 1, true}));
    EXPECT_EQ(de1.devices[1], (backends::ChainDevice{"02D120DD", "5CSEBA6(.|ES)/5CSEMA6/..", 2, false}));
    EXPECT_EQ(de1.devices[2], (backends::ChainDevice{"02D120DD", "another name", 3, false}));
    // The target is an index from 0, unlike the position. Index 1 is the device at position 2, the
    // first one without the HPS mark.
    EXPECT_EQ(de1.capture_target, 1u);
    // The raw text begins at the cable's own header, without the warning before it, and its CRLF
    // ends have become plain line feeds.
    EXPECT_TRUE(de1.raw_output.starts_with("1) DE-SoC [1-3]\n  4BA00477"));
    EXPECT_EQ(reports[1].cable, "USB-Blaster [2-1.4]");
    EXPECT_TRUE(reports[1].devices.empty());
    EXPECT_EQ(reports[1].capture_target, std::nullopt);
    EXPECT_TRUE(backends::quartus::is_usb_blaster_cable(reports[1]));
    EXPECT_FALSE(backends::quartus::is_usb_blaster_cable(reports[0]));
}

TEST(JtagconfigListing, LineRules) {
    EXPECT_TRUE(backends::quartus::is_jtagconfig_cable_line("  12) USB-Blaster [USB-0]"));
    // A header needs digits directly followed by a closing bracket and then some text. Blanks
    // before the number are fine, but not between number and bracket.
    for (const char* line : {"1)", "1)   ", ") x", "a1) x", "1 ) x", "  4BA00477 SOCVHPS"}) {
        EXPECT_FALSE(backends::quartus::is_jtagconfig_cable_line(line)) << line;
    }
    const char* listing =
        "1) C\n"
        "  HPS_DAP 4BA00477\n"    // first token is not an IDCODE
        "  2D120DD seven\n"       // seven digits
        "  00000000 zero\n"
        "  FFFFFFFF ones\n"
        "  02D120DC even\n"       // bit 0 clear
        "  0x0X02D120DD mixed\n"  // 0x stripped, then 0X stripped
        "  12345677 Arria HPS\n"  // blank then HPS
        "  12345679 HPSX\n";      // begins with HPS: not an HPS mark
    // Only the last three device lines survive: an IDCODE needs eight hex digits, bit 0 set, and
    // not all bits set.
    const auto reports = backends::quartus::build_quartus_chain(listing);
    ASSERT_EQ(reports.size(), 1u);
    const auto& devices = reports[0].devices;
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].idcode, "02D120DD");
    EXPECT_TRUE(devices[1].is_hps);
    EXPECT_FALSE(devices[2].is_hps);
    EXPECT_EQ(reports[0].capture_target, 0u);
    // A device line with no cable header above it belongs to no section and yields no report.
    EXPECT_TRUE(backends::quartus::build_quartus_chain("no cable here\n  02D120DD x\n").empty());
}

backends::AdapterDescriptor blaster(std::uint16_t pid, std::optional<std::string> serial = std::nullopt) {
    return backends::AdapterDescriptor{"Altera/Intel USB-Blaster", std::move(serial), 0x09FB, pid, 1, 2, backends::AdapterKind::UsbBlaster};
}

TEST(JtagconfigListing, CableMatching) {
    const auto reports = backends::quartus::build_quartus_chain(kTwoCables);
    // Vendor and cables are the same in both calls, so the product id alone picks the cable: 6001
    // the USB-Blaster, 6010 the DE-SoC.
    EXPECT_EQ(backends::quartus::match_quartus_cable(reports, blaster(0x6001))->cable, "USB-Blaster [2-1.4]");
    EXPECT_EQ(backends::quartus::match_quartus_cable(reports, blaster(0x6010))->cable, "DE-SoC [1-3]");
    EXPECT_EQ(backends::quartus::match_quartus_cable({}, blaster(0x6001)).error(), "jtagconfig listed no JTAG cable.");

    // With a foreign vendor id nothing favours either cable, so the match is refused and both
    // candidates are named.
    auto other = blaster(0x6810);
    other.vid = 0x1234;
    EXPECT_EQ(backends::quartus::match_quartus_cable(reports, other).error(),
              "More than one Quartus JTAG cable could be the selected adapter (DE-SoC [1-3], USB-Blaster [2-1.4]); "
              "disconnect the other cable or select it instead. No chain identity was accepted.");
    // A serial number that begins with one cable's name settles it.
    other.serial_number = "usb-blaster-91";
    // The comparison ignores case and leaves out the bracketed port: usb-blaster-91 begins with
    // USB-Blaster.
    EXPECT_EQ(backends::quartus::match_quartus_cable(reports, other)->cable, "USB-Blaster [2-1.4]");

    // Being the only cable listed is not enough; one that does not fit the adapter is still
    // refused.
    const auto only_de1 = backends::quartus::build_quartus_chain("1) DE-SoC [1-3]\n  02D120DD x\n");
    EXPECT_EQ(backends::quartus::match_quartus_cable(only_de1, blaster(0x6001)).error(),
              "No Quartus JTAG cable matches the selected adapter (Quartus lists: DE-SoC [1-3]).");
}

TEST(VivadoChainOutput, MarkersParsedAndBadDevicesSkipped) {
    // The first cable marker with a value wins, so the blank one is passed over and the later one
    // ignored. Device 6 has a valid IDCODE and is dropped for its negative index, while +7 is
    // accepted as 7.
    const char* output =
        "****** Vivado v2023.2\r\n"
        "QUELLMAR_CABLE=   \n"
        "  QUELLMAR_CABLE=localhost:3121/xilinx_tcf/Digilent/210251A08870\r\n"
        "QUELLMAR_CABLE=later\n"
        "QUELLMAR_DEVICE=1|0x4BA00477|arm_dap_0\n"
        "QUELLMAR_DEVICE=2|1234567|seven\n"
        "QUELLMAR_DEVICE=3|FFFFFFFF|ones\n"
        "QUELLMAR_DEVICE=4|12345678|even\n"
        "QUELLMAR_DEVICE=5|0x1|2|four\n"
        "QUELLMAR_DEVICE=-6|13631093|neg\n"
        "QUELLMAR_DEVICE=+7|23727093|xc7z020_1\n"
        "QUELLMAR_DEVICE=8|03727093|zynq_ps_tap\n"
        "QUELLMAR_DEVICE=9|13727093|xcvHPSx\n";
    const auto report = backends::vivado::parse_vivado_chain_output(output);
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(report->cable, "localhost:3121/xilinx_tcf/Digilent/210251A08870");
    ASSERT_EQ(report->devices.size(), 4u);
    EXPECT_EQ(report->devices[0], (backends::ChainDevice{"4BA00477", "arm_dap_0", 1, false}));
    // The position comes from the marker and is not recounted: the second device kept has position
    // 7.
    EXPECT_EQ(report->devices[1], (backends::ChainDevice{"23727093", "xc7z020_1", 7, false}));
    // Here ps_tap marks a device as HPS, and so does HPS in the middle of a name, unlike in the
    // jtagconfig listing, where HPSX did not count.
    EXPECT_TRUE(report->devices[2].is_hps);
    EXPECT_TRUE(report->devices[3].is_hps);
    EXPECT_EQ(report->capture_target, 0u);

    const auto none = backends::vivado::parse_vivado_chain_output("  QUELLMAR_DEVICE=1|0x1234567|x\n");
    // The marker line is quoted without its leading blanks, so the reader sees the rejected value,
    // here seven digits long.
    EXPECT_EQ(none.error(), "Vivado reached hw_server, but returned no valid JTAG IDCODE: QUELLMAR_DEVICE=1|0x1234567|x");
    const auto ps_only = backends::vivado::parse_vivado_chain_output("QUELLMAR_DEVICE=1|4BA00477|PS TAP\n");
    // A chain holding only a PS TAP is still a successful read; it just has no capture target.
    EXPECT_EQ(ps_only->capture_target, std::nullopt);
}

TEST(VivadoChainScript, WrapsTheSelectionLines) {
    const std::string script = backends::vivado::vivado_chain_script("set target [lindex $targets 0]");
    EXPECT_TRUE(script.starts_with("proc quellmar_fail {code message} {\n    puts \"QUELLMAR_ERROR=$message\"\n"));
    // The order matters: the selection lines read $targets, so it must be set before them, and
    // they must set $target before current_hw_target uses it.
    EXPECT_NE(script.find("set targets [get_hw_targets]\nset target [lindex $targets 0]\ncurrent_hw_target $target\n"),
              std::string::npos);
    // Must keep the field order index, IDCODE, part, because parse_vivado_chain_output splits the
    // marker in that order.
    EXPECT_NE(script.find("    puts \"QUELLMAR_DEVICE=$index|$idcode|$part\"\n"), std::string::npos);
    EXPECT_TRUE(script.ends_with("}\nflush stdout\n"));
}

}  // namespace
}  // namespace qv::hardware
