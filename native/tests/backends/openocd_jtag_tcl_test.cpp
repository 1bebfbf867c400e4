// The Tcl text of boundary scan through OpenOCD and the readers of its replies, against the
// replies openocd 0.12 gives on the simulated chains.

#include <gtest/gtest.h>

#include "backends/openocd_jtag/jtag_tcl.h"
#include "backends/openocd_jtag/openocd_jtag_link.h"

namespace oj = qv::backends::openocd_jtag;
using oj::JtagLinkErrorKind;

namespace {

// openocd's `scan_chain` on the DE1-SoC chain, declared.
constexpr const char* kDeclaredDe1 =
    "   TapName             Enabled  IdCode     Expected   IrLen IrCap IrMask\n"
    "-- ------------------- -------- ---------- ---------- ----- ----- ------\n"
    " 0 qv2.tap                Y     0x02d120dd 0x02d120dd    10 0x01  0x03\n"
    " 1 qv1.tap                Y     0x4ba00477 0x4ba00477     4 0x01  0x03\n";

}  // namespace

// The vector runs from the TDI end and entry i is named qv(i+1), while OpenOCD wants the TAP
// nearest TDO declared first. The commands therefore come out in reverse, qv2 before qv1; in the
// other order each device would be addressed at its neighbour's place in the chain.
TEST(OpenOcdJtagTcl, DeclaresTheChainFromItsTdoEnd) {
    const std::vector<oj::TapDeclaration> de1 = {{0x4BA00477u, 4}, {0x02D120DDu, 10}};
    EXPECT_EQ(oj::newtap_commands(de1).value(),
              "jtag newtap qv2 tap -irlen 10 -expected-id 0x02d120dd; jtag newtap qv1 tap -irlen 4 -expected-id 0x4ba00477");
    EXPECT_EQ(oj::newtap_commands({{std::nullopt, 8}}).value(), "jtag newtap qv1 tap -irlen 8")
        << "a TAP without IDCODE is declared without an expected one";
    for (std::uint32_t bad : {0u, 1u, 65u}) {
        const auto refused = oj::newtap_commands({{0x02D120DDu, 10}, {std::nullopt, bad}});
        ASSERT_FALSE(refused) << bad;
        EXPECT_EQ(refused.error().kind, JtagLinkErrorKind::BadScanData);
    }
}

TEST(OpenOcdJtagTcl, ReadsTheScanChainTable) {
    const auto rows = oj::parse_scan_chain(kDeclaredDe1);
    ASSERT_TRUE(rows) << rows.error().message();
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0], (oj::ScanChainRow{"qv2.tap", 0x02D120DDu, 0x02D120DDu, 10}));
    EXPECT_EQ((*rows)[1], (oj::ScanChainRow{"qv1.tap", 0x4BA00477u, 0x4BA00477u, 4}));

    // This table has no dashed line and only single spaces between its columns, so the reader may
    // rely neither on that line nor on fixed column positions.
    const auto bypass = oj::parse_scan_chain(
        "   TapName Enabled IdCode Expected IrLen IrCap IrMask\n"
        " 0 auto0.tap Y 0x00000000 0x00000000 8 0x01 0x03\n");
    ASSERT_TRUE(bypass);
    EXPECT_EQ((*bypass)[0].idcode, std::nullopt) << "a TAP in BYPASS after reset has no IDCODE";

    const char* unreadable[] = {"", "invalid command name \"scan_chain\"",
                                "   TapName\n 1 qv1.tap Y 0x4ba00477 0x4ba00477 4 0x01 0x03\n",  // index skips 0
                                "   TapName\n 0 qv1.tap Y 0x4bz00477 0x4ba00477 4 0x01 0x03\n"};
    for (const char* reply : unreadable) {
        const auto refused = oj::parse_scan_chain(reply);
        ASSERT_FALSE(refused) << reply;
        EXPECT_EQ(refused.error().kind, JtagLinkErrorKind::UnexpectedReply) << reply;
    }
}

// Digits arrive most significant first and bytes leave least significant first, so "2a5" becomes
// A5, 02. Two lengths are taken for n bits: n/4 rounded up, or two digits for each started byte,
// which for 10 bits means 3 or 4 digits.
TEST(OpenOcdJtagTcl, DecodesDrscanHexIntoRegisterBits) {
    // Bit k of the register is bit k%8 of byte k/8; the last digit holds bits 0 to 3.
    EXPECT_EQ(oj::decode_drscan_hex("2a5", 10).value(), (std::vector<std::uint8_t>{0xA5, 0x02}));
    EXPECT_EQ(oj::decode_drscan_hex("3FF", 10).value(), (std::vector<std::uint8_t>{0xFF, 0x03}));
    EXPECT_EQ(oj::decode_drscan_hex("1", 1).value(), (std::vector<std::uint8_t>{0x01}));
    // As OpenOCD 0.12 prints them: whole bytes, so 10 bits come as four digits, 1 bit as two and
    // a 409-bit boundary register as 104.
    EXPECT_EQ(oj::decode_drscan_hex("02a5", 10).value(), (std::vector<std::uint8_t>{0xA5, 0x02}));
    EXPECT_EQ(oj::decode_drscan_hex("01", 1).value(), (std::vector<std::uint8_t>{0x01}));
    const std::string register409 = "01" + std::string(100, '0') + "a5";
    const auto wide = oj::decode_drscan_hex(register409, 409);
    ASSERT_TRUE(wide);
    ASSERT_EQ(wide->size(), 52u);
    EXPECT_EQ(wide->front(), 0xA5);
    EXPECT_EQ(wide->back(), 0x01) << "bit 408, the register's last";
    struct Bad {
        const char* hex;
        std::uint32_t bits;
    };
    // Besides a stray character and a length of 0 bits, two rules refuse these. The digit count
    // must fit (2 and 5 digits fail for 10 bits), and bits above the register must be zero: "7ff"
    // sets bit 10 and "13ff" bit 12 of a register that ends at bit 9.
    for (const Bad& bad : {Bad{"7ff", 10}, Bad{"ff", 10}, Bad{"13ff", 10}, Bad{"07ff", 10}, Bad{"003ff", 10},
                           Bad{"2g5", 10}, Bad{"", 0}, Bad{"2", 1}, Bad{"02", 1}, Bad{"10", 1}})
        EXPECT_FALSE(oj::decode_drscan_hex(bad.hex, bad.bits)) << bad.hex << " as " << bad.bits << " bits";

    const auto batch = oj::parse_boundary_batch("02a5 03ff\n", 2, 10);
    ASSERT_TRUE(batch);
    EXPECT_EQ((*batch)[1], (std::vector<std::uint8_t>{0xFF, 0x03}));
    EXPECT_EQ(oj::parse_boundary_batch("2a5", 2, 10).error().kind, JtagLinkErrorKind::UnexpectedReply)
        << "a short batch is never taken for a whole one";
    EXPECT_EQ(oj::parse_boundary_batch("2a5 invalid", 2, 10).error().kind, JtagLinkErrorKind::UnexpectedReply);
}

TEST(OpenOcdJtagTcl, ScanCommandsNameOnlyTheTargetDevice) {
    // Ten bits are written as three hex digits, and index 2 picks the name newtap_commands gave
    // that TAP. The call after it passes one byte, which covers only 8 of the 10 bits, and is
    // refused.
    EXPECT_EQ(oj::irscan_command(2, {0x05, 0x00}, 10).value(), "irscan qv2.tap 0x005");
    EXPECT_EQ(oj::irscan_command(2, {0x05}, 10).error().kind, JtagLinkErrorKind::BadScanData);
    // One call of this proc runs `count` scans and replies with a Tcl list, the space-separated
    // text that parse_boundary_batch splits again.
    EXPECT_EQ(oj::boundary_batch_proc(2, {0x00, 0x00}, 12).value(),
              "proc qv_boundary {count} { set scans {}; for {set i 0} {$i < $count} {incr i} "
              "{ lappend scans [drscan qv2.tap 12 0x000] }; return $scans }");

    EXPECT_EQ(oj::adapter_speed_command(1'500'000), "adapter speed 1500");
    // OpenOCD takes kHz, and 400 Hz would fall to 0, which it reads as a request for adaptive
    // clocking, so the result is held at 1 or more.
    EXPECT_EQ(oj::adapter_speed_command(400), "adapter speed 1");
    EXPECT_EQ(oj::parse_adapter_speed("adapter speed: 1523 kHz\n"), 1'523'000u);
    EXPECT_EQ(oj::parse_adapter_speed(""), std::nullopt);
    EXPECT_EQ(oj::parse_adapter_speed("adapter speed: 0 kHz"), std::nullopt);
}

// The scan is 64 bits longer than the declared path: 14 + 64 = 78. The zero goes in first and
// comes out after as many shifts as the path really has bits; on a 15-bit path it would appear at
// bit 15, where a one is expected, and the check fails. The last 14 bits in are ones, which leaves
// BYPASS in each instruction register.
TEST(OpenOcdJtagTcl, IrPathCheckWantsTheMarkerRightAfterTheDeclaredLength) {
    // 14 bits declared: a zero then ones in; out, bit 14 zero and bits 15 to 77 ones, the
    // captures before them unchecked.
    EXPECT_EQ(oj::ir_path_check_svf(14),
              "SIR 78 TDI(3ffffffffffffffffffe) TDO(3fffffffffffffffbfff) MASK(3fffffffffffffffc000);\n");
    EXPECT_EQ(oj::svf_command("/tmp/qv-1000/quellmar_openocd_ir_path_1.svf").value(),
              "svf {/tmp/qv-1000/quellmar_openocd_ir_path_1.svf} quiet");
    // Braces keep Tcl from substituting inside the path, but a `}` in the path would close them
    // early, so it is refused.
    EXPECT_EQ(oj::svf_command("/tmp/a}b.svf").error().kind, JtagLinkErrorKind::UnsafeSetting);
}

TEST(OpenOcdJtagTcl, AdapterSettingsAreRefusedBeforeOpenOcdStarts) {
    EXPECT_EQ(oj::safe_setting("interface/ftdi/digilent-hs1.cfg").value(), "interface/ftdi/digilent-hs1.cfg");
    EXPECT_EQ(oj::safe_setting("FT8ZQ1B").value(), "FT8ZQ1B");
    for (const char* unsafe : {"", "-d3", "a.cfg} ; shutdown ;{", "my board.cfg", "[exit]", "x\ny", "$env(HOME)"}) {
        const auto refused = oj::safe_setting(unsafe);
        ASSERT_FALSE(refused) << unsafe;
        EXPECT_EQ(refused.error().kind, JtagLinkErrorKind::UnsafeSetting);
    }
    // Refused before any process: a program that does not exist is never looked for.
    oj::LinkOptions options;
    options.program = "/nonexistent/openocd";
    const auto link = oj::OpenOcdJtagLink::open({"interface/ftdi/x.cfg", std::string("A1; shutdown"), std::nullopt},
                                                options);
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error().message(),
              "The adapter setting \"A1; shutdown\" holds characters OpenOCD's configuration cannot take safely.");
    // The same missing program with settings that pass gets as far as the lookup, which shows that
    // the refusal above came from the settings check.
    const auto missing = oj::OpenOcdJtagLink::open({"interface/ftdi/x.cfg", std::nullopt, std::nullopt}, options);
    EXPECT_EQ(missing.error().kind, JtagLinkErrorKind::OpenOcdNotFound);
}
