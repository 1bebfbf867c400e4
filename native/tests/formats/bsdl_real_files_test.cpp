/*
 * Parses BSDL files from several vendors off the disk and compares the devices with values written
 * down from those files. A table drives the broad check of names, lengths, codes and pin counts;
 * separate tests look closer at opcode choice, at the boundary cells of one pin and at line ends.
 * The paths are built from QV_TEST_FIXTURES, so the tests need the fixture directory in place.
 */
#include "formats/bsdl/bsdl_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace qv::bsdl {
namespace {

// One row of expected values. Rows are filled by position, so a new field has to be added in the
// same place in each of them.
struct RealFile {
    const char* file;
    const char* entity;
    // Also the expected number of bits in the SAMPLE opcode.
    std::uint32_t ir_length;
    std::uint32_t bsr_length;
    const char* idcode;  // null when the file has no IDCODE_REGISTER
    // Compared only when idcode is set, so it is null in the same rows.
    const char* idcode_mask;
    std::size_t pins;
    // "Unknown" is what the reader reports when it recognises no maker in the text.
    const char* manufacturer;
    const char* sample;  // the SAMPLE instruction's name; null when the opcodes give none
};

// Facts taken from each file's own attributes (entity, INSTRUCTION_LENGTH,
// BOUNDARY_LENGTH, IDCODE_REGISTER, the entries of the first PIN_MAP_STRING).
const RealFile kFiles[] = {
    {"10CL025U256.bsd", "CYCLONE_10_LP_10CL025U256", 10, 732, "0x020F30DD", "0xFFFFFFFF", 256, "Intel", "SAMPLE"},
    {"CortexMx.bsd", "CortexMx", 4, 1, "0x0BA00477", "0x0FFFFFFF", 5, "Unknown", "SAMPLE"},
    {"LFE5U_25F_CABGA381.bsm", "LFE5U_25F_XXBG381", 8, 409, "0x41111043", "0xFFFFFFFF", 381, "Unknown", "SAMPLE"},
    {"PG2L100H_FBG676.bsm", "PG2L100H_FBG676", 10, 645, "0x00602899", "0xFFFFFFFF", 566, "Unknown", "SAMPLE"},
    {"STM32F469_F479_LQFP176.bsd", "STM32F469_F479_LQFP176", 5, 490, "0x06434041", "0x0FFFFFFF", 176, "Unknown",
     "SAMPLE"},
    {"adsp-21562_adsp-21563_adsp-21565_lqfp_bsdl.bsdl", "ADSP21562_ADSP21563_ADSP21565", 5, 772, "0x028200CB",
     "0xFFFFFFFF", 63, "Unknown", "SAMPLE"},
    {"sctm002.bsm", "sn74bct8244a", 8, 18, nullptr, nullptr, 24, "Unknown", "SAMPLE"},
    {"5CSEMA5F31C6.bsd", "CYCLONE_V_5CSEMA5F31", 10, 1485, "0x02D120DD", "0xFFFFFFFF", 327, "Unknown", "SAMPLE"},
};

TEST(BsdlRealFiles, MatchTheirOwnAttributes) {
    for (const RealFile& f : kFiles) {
        // Adds the file name to every failure below, which would otherwise not show the row it
        // belongs to.
        SCOPED_TRACE(f.file);
        auto device = formats::bsdl::parse_bsdl_file(std::string(QV_TEST_FIXTURES) + "/bsdl/" + f.file);
        // A file that fails to parse ends the whole test, leaving the rows after it unchecked.
        ASSERT_TRUE(device.ok()) << device.error().message();
        EXPECT_EQ(device->name, f.entity);
        EXPECT_EQ(device->ir_length, f.ir_length);
        EXPECT_EQ(device->bsr_length, f.bsr_length);
        EXPECT_EQ(device->pins.size(), f.pins);
        EXPECT_EQ(device->manufacturer, f.manufacturer);
        if (f.idcode) {
            EXPECT_EQ(device->idcode, f.idcode);
            EXPECT_EQ(device->idcode_mask, f.idcode_mask);
        } else {
            EXPECT_FALSE(device->idcode.has_value());
            EXPECT_TRUE(device->idcode_patterns.empty());
        }
        if (f.sample) {
            ASSERT_TRUE(device->sample_instruction.has_value());
            EXPECT_EQ(device->sample_instruction->name, f.sample);
            // An opcode has to fill the instruction register exactly, one character for each bit.
            EXPECT_EQ(device->sample_instruction->opcode.size(), f.ir_length);
        } else {
            EXPECT_FALSE(device->sample_instruction.has_value());
        }
        // Every capture cell the reader assigned lies inside the boundary register.
        for (const model::Pin& pin : device->pins) {
            // A pin without a cell counts as cell 0, which passes because each listed length is at
            // least 1. Cells are numbered from 0, so for CortexMx with length 1 only cell 0 is
            // allowed.
            EXPECT_LT(pin.bsr_cell.value_or(0), f.bsr_length) << pin.name;
        }
    }
}

// Texas Instruments lists two opcodes for SAMPLE, either of which selects it: the first is taken.
TEST(BsdlRealFiles, AnInstructionWithSeveralOpcodesTakesTheFirst) {
    auto device = formats::bsdl::parse_bsdl_file(std::string(QV_TEST_FIXTURES) + "/bsdl/sctm002.bsm");
    ASSERT_TRUE(device.ok()) << device.error().message();
    ASSERT_TRUE(device->sample_instruction.has_value());
    EXPECT_EQ(device->sample_instruction->opcode, "00000010");
}

TEST(BsdlRealFiles, CycloneVPinsCarryTheirCellGroups) {
    auto device = formats::bsdl::parse_bsdl_file(std::string(QV_TEST_FIXTURES) + "/bsdl/5CSEMA5F31C6.bsd");
    ASSERT_TRUE(device.ok());
    const model::Pin* led = nullptr;
    // The pointer refers into the device's own pin list and stays valid as long as that list is
    // not changed.
    for (const model::Pin& pin : device->pins) {
        if (pin.number == "V16") led = &pin;
    }
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(led->name, "IOV16");
    // The three optionals are dereferenced below, so the test has to stop here if one of them is
    // empty.
    ASSERT_TRUE(led->bsr_cell && led->bsr_output_cell && led->bsr_high_impedance);
    // The pin's cells form a group of three neighbours: input at n, output control at n + 1 and
    // output at n + 2.
    EXPECT_EQ(*led->bsr_output_cell, *led->bsr_cell + 2);
    EXPECT_EQ(led->bsr_high_impedance->control_cell, *led->bsr_cell + 1);
    EXPECT_EQ(led->bsr_function, "input");
    EXPECT_EQ(device->sample_instruction, (model::JtagInstruction{"SAMPLE", "0000000101", 5}));
}

TEST(BsdlRealFiles, CrlfFileEqualsItsLfTwin) {
    // Binary mode keeps the carriage returns, which text mode would remove on Windows.
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/bsdl/10CL025U256.bsd", std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string crlf = buffer.str();
    // Guards the test itself: if a checkout had converted the fixture's line ends, both texts
    // would be equal and the comparison would prove nothing.
    ASSERT_NE(crlf.find("\r\n"), std::string::npos);
    std::string lf;
    for (char c : crlf) {
        if (c != '\r') lf += c;
    }
    // Both calls get the same path, so nothing derived from it can make the two devices differ.
    auto a = formats::bsdl::parse_bsdl(crlf, "a.bsd");
    auto b = formats::bsdl::parse_bsdl(lf, "a.bsd");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.value(), b.value());
}

}  // namespace
}  // namespace qv::bsdl
