// Sample lines, register hex and the generated capture scripts of the vendor-tool sessions.
#include "backends/tool_session/tool_sample_line.h"

#include <gtest/gtest.h>

#include "backends/quartus/stream_script.h"
#include "backends/tool_session/stream_script.h"
#include "backends/vivado/stream_script.h"

namespace qv::backends {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The number of digits is the bit length divided by four, rounded up: 10 bits give 3 digits. Bytes
// come lowest first, so {0x05, 0x01} is 0x105, and bytes that are not given count as zero.
TEST(RegisterHex, DigitsFollowTheLength) {
    EXPECT_EQ(tool_session::format_register_hex({0x05, 0x01}, 10), "105");
    EXPECT_EQ(tool_session::format_register_hex({0x05}, 8), "05");
    EXPECT_EQ(tool_session::format_register_hex({}, 3), "0");
    EXPECT_EQ(tool_session::format_register_hex({}, 9), "000");
    // The bytes make 0xCDAB, of which only the low 12 bits belong to the register.
    EXPECT_EQ(tool_session::format_register_hex({0xAB, 0xCD}, 12), "DAB");
    // 1485 bits need 372 digits, as 371 cover only 1484. The 186 bytes hold 1488 bits, so the last
    // three are padding.
    EXPECT_EQ(tool_session::format_register_hex(Bytes(186, 0), 1485), std::string(372, '0'));
}

TEST(SampleLine, ParsesIndexTimeAndRegister) {
    struct Case {
        const char* line;
        std::uint32_t dr_length;
        std::uint64_t index;
        std::uint64_t time;
        Bytes bytes;
    };
    // The register comes back lowest byte first in as many bytes as its length needs, 2 for 12
    // bits. Bits above the length are cleared: FF read as a 5-bit register gives 0x1F. The last
    // index is the largest that 64 bits can hold.
    const Case cases[] = {
        {"QUELLMAR_SAMPLE=7,1500,1F", 12, 7, 1500, {0x1F, 0x00}},
        {"QUELLMAR_SAMPLE=7,1500,0x1_F", 12, 7, 1500, {0x1F, 0x00}},  // x and _ dropped, 0 kept
        {"QUELLMAR_SAMPLE=0,0,FF", 5, 0, 0, {0x1F}},
        {"QUELLMAR_SAMPLE=+3,+4,ABCDEF", 8, 3, 4, {0xEF}},           // longer: the low bytes
        {"QUELLMAR_SAMPLE=1,2,F", 20, 1, 2, {0x0F, 0x00, 0x00}},     // shorter: zero-extended
        {"QUELLMAR_SAMPLE=1,2,", 9, 1, 2, {0x00, 0x00}},             // nothing left: "0"
        {"QUELLMAR_SAMPLE=18446744073709551615,1,1", 1, 18446744073709551615u, 1, {0x01}},
    };
    for (const Case& c : cases) {
        // The length comes from the caller because the hex text does not fix it: the tool may
        // print more or fewer digits than the register has.
        auto scan = tool_session::parse_sample_line(c.line, c.dr_length);
        ASSERT_TRUE(scan.ok()) << c.line << ": " << scan.error();
        EXPECT_EQ(scan->scan_index, c.index) << c.line;
        EXPECT_EQ(scan->time_us, c.time) << c.line;
        EXPECT_EQ(scan->dr_bytes, c.bytes) << c.line;
    }
}

TEST(SampleLine, ReportsWhatIsWrong) {
    // A line needs exactly three fields. A leading plus is allowed in a number, but not a minus, a
    // space or a plus standing alone. 18446744073709551616 is one more than 64 bits hold, so it
    // gets its own message instead of the one for a bad digit.
    const std::pair<const char*, const char*> cases[] = {
        {"QUELLMAR_SAMPLE=1,2", "Invalid Quartus sample line: QUELLMAR_SAMPLE=1,2"},
        {"QUELLMAR_SAMPLE=1,2,3,4", "Invalid Quartus sample line: QUELLMAR_SAMPLE=1,2,3,4"},
        {"QUELLMAR_SAMPLE=,2,FF", "Invalid Quartus sample index '': cannot parse integer from empty string"},
        {"QUELLMAR_SAMPLE=-1,2,FF", "Invalid Quartus sample index '-1': invalid digit found in string"},
        {"QUELLMAR_SAMPLE=+,2,FF", "Invalid Quartus sample index '+': invalid digit found in string"},
        {"QUELLMAR_SAMPLE= 1,2,FF", "Invalid Quartus sample index ' 1': invalid digit found in string"},
        {"QUELLMAR_SAMPLE=1,18446744073709551616,FF",
         "Invalid Quartus sample timestamp '18446744073709551616': number too large to fit in target type"},
        {"QUELLMAR_SAMPLE=1,2.5,FF", "Invalid Quartus sample timestamp '2.5': invalid digit found in string"},
    };
    for (const auto& [line, text] : cases) {
        auto scan = tool_session::parse_sample_line(line, 8);
        ASSERT_FALSE(scan.ok()) << line;
        EXPECT_EQ(scan.error(), text);
    }
}

TEST(StreamScripts, CarryTheRegistersAndSelectionInPlace) {
    // The values have to fit each other: a 10-bit instruction takes three hex digits, and 1485
    // data bits take 372.
    const tool_session::StreamScriptValues values{10, "005", 1485, std::string(372, '0'), "set hw {DE-SoC [1-3]}"};
    const std::string quartus = quartus::quartus_stream_script(values);
    EXPECT_TRUE(quartus.starts_with("package require ::quartus::jtag\nset hardware_names [get_hardware_names]\n"));
    // The selection has to stand between the two lookups: it reads the list of cables made before
    // it and sets hw for the device lookup after it.
    EXPECT_NE(quartus.find("\nset hw {DE-SoC [1-3]}\nset device_names"), std::string::npos);
    EXPECT_NE(quartus.find("    device_ir_shift -ir_value 0x005 -no_captured_ir_value\n"), std::string::npos);
    EXPECT_NE(quartus.find("puts \"QUELLMAR_READY=$dev,10,1485\"\n"), std::string::npos);
    // The shift runs inside catch, so that a failure is printed as a QUELLMAR_ERROR line before
    // the script exits with 6, instead of ending in a bare Tcl error.
    EXPECT_NE(quartus.find("set dr [device_dr_shift -length 1485 -dr_value " + std::string(372, '0') +
                           " -value_in_hex]} message]} {\n"),
              std::string::npos);
    // Every line of a several-line failure stays inside the shift's catch.
    EXPECT_NE(quartus.find("-value_in_hex]} message]} {\n        puts \"QUELLMAR_ERROR=$message\"\n        flush stdout\n"
                           "        exit 6\n    }\n    set now"),
              std::string::npos);
    // The loop flushes after each sample. Tcl buffers output to a pipe in blocks, so samples would
    // otherwise arrive late and in bursts.
    EXPECT_TRUE(quartus.ends_with("    flush stdout\n}\n"));
    // EXTEST would drive the pins from the register, so a script meant only to watch them must not
    // name it.
    EXPECT_EQ(quartus.find("EXTEST"), std::string::npos);

    const std::string vivado = vivado::vivado_stream_script({6, "01", 16, "0000", "set target [lindex $targets 0]"});
    // The procedure has to come first, since Tcl can only call one that is already defined and the
    // later steps use it to fail.
    EXPECT_TRUE(vivado.starts_with("proc quellmar_fail {code message} {\n    puts \"QUELLMAR_ERROR=$message\"\n"));
    // The selection sets target from the list in targets, and the next line opens it, so it fits
    // only at this place.
    EXPECT_NE(vivado.find("set targets [get_hw_targets]\nset target [lindex $targets 0]\ncurrent_hw_target $target\n"),
              std::string::npos);
    EXPECT_NE(vivado.find("    scan_ir_hw_jtag 6 -tdi 01\n"), std::string::npos);
    EXPECT_NE(vivado.find("puts \"QUELLMAR_READY=$part,6,16\"\n"), std::string::npos);
    EXPECT_NE(vivado.find("if {[catch {set dr [scan_dr_hw_jtag 16 -tdi 0000]} message]} {\n        quellmar_fail 8"),
              std::string::npos);
    EXPECT_TRUE(vivado.ends_with("    flush stdout\n}\n"));
}

}  // namespace
}  // namespace qv::backends
