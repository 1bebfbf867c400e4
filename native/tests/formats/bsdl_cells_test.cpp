/*
 * Checks how raw BSDL boundary cells are turned into pin data, and how instruction opcodes and
 * IDCODE patterns are read. The boundary tests first build pins from port and package-number
 * pairs, then pass rows of text fields to apply_boundary_cells, which changes the pins in place:
 * capture and output cell numbers, function, direction, visibility and high-impedance control. The
 * opcode test fills a table and then looks instructions up by a list of accepted names. Each test
 * builds its own data, so none depends on another having run.
 */
#include "formats/bsdl/bsdl_cells.h"

#include "model/acquisition_model.h"
#include "formats/bsdl/bsdl_pins.h"

#include <gtest/gtest.h>

#include <array>

namespace qv::bsdl {
namespace {

// Each pair is the port name followed by its package number. All pins go on the one component U1,
// in the order given, so the tests can address them by index.
std::vector<model::Pin> pins_for(std::initializer_list<std::pair<const char*, const char*>> ports) {
    std::vector<model::Pin> pins;
    for (const auto& [port, number] : ports) formats::bsdl::add_bsdl_pin(pins, "U1", port, number);
    return pins;
}

// The fields follow the BSDL cell row: cell type, port, function and safe value, then for a driver
// that can be switched off its control cell, disabling value and disabled result.
formats::bsdl::BsdlRawCell cell(std::uint32_t number, std::vector<std::string> fields) { return {number, std::move(fields)}; }

TEST(BoundaryCells, CaptureCellWinsWhereverItStands) {
    // Runs with the output cell first and then last, since a reader that let the last row win
    // would pass in only one order.
    for (bool output_first : {true, false}) {
        std::vector<model::Pin> pins = pins_for({{"D", "1"}});
        std::vector<formats::bsdl::BsdlRawCell> cells = {cell(5, {"BC_1", "D", "output3", "X"}), cell(6, {"BC_4", "D", "input", "X"})};
        if (!output_first) std::swap(cells[0], cells[1]);
        formats::bsdl::apply_boundary_cells(cells, pins);
        EXPECT_EQ(pins[0].bsr_cell, 6u);
        EXPECT_EQ(pins[0].bsr_output_cell, 5u);
        // The function comes from the capture cell, not from the output cell, while having both
        // makes the pin bidirectional.
        EXPECT_EQ(pins[0].bsr_function, "input");
        EXPECT_EQ(pins[0].direction, model::PinDirection::Bidir);
    }
}

TEST(BoundaryCells, OpenDirectionsSettleFromTheCells) {
    std::vector<model::Pin> pins = pins_for({{"OUT1", "1"}, {"OBS", "2"}, {"NONE", "3"}, {"TDI", "4"}, {"BI", "5"}});
    // OUT1 has only a driver, so that cell fills both the capture and the output number. The
    // function is stored in lower case whatever the file used. NONE gets no cell at all, and so
    // stays bidirectional and is hidden.
    formats::bsdl::apply_boundary_cells({cell(1, {"BC_1", "OUT1", "OUTPUT3", "X"}), cell(2, {"BC_4", "OBS", "observe_only", "X"}),
                          cell(3, {"BC_2", "BI", "bidir", "X"})},
                         pins);
    EXPECT_EQ(pins[0].direction, model::PinDirection::Output);
    EXPECT_EQ(pins[0].bsr_cell, 1u);
    EXPECT_EQ(pins[0].bsr_output_cell, 1u);
    EXPECT_EQ(pins[0].bsr_function, "output3");
    EXPECT_EQ(pins[1].direction, model::PinDirection::Input);
    EXPECT_EQ(pins[2].direction, model::PinDirection::Bidir);
    EXPECT_FALSE(pins[2].visible);
    EXPECT_EQ(pins[3].direction, model::PinDirection::Input);  // not open: keeps direction and visibility
    EXPECT_TRUE(pins[3].visible);
    EXPECT_EQ(pins[4].bsr_cell, 3u);
    EXPECT_EQ(pins[4].bsr_output_cell, 3u);
    EXPECT_EQ(pins[4].direction, model::PinDirection::Bidir);
}

TEST(BoundaryCells, HighImpedanceControlNeedsARealControlCell) {
    struct Case {
        std::vector<std::string> drive;
        // Function of cell 12, the one the drive row names as its control. It decides whether that
        // reference counts.
        const char* control_function;
        std::optional<model::BsrHighImpedanceControl> expected;
    };
    // In the accepted rows a disabling value of 1 becomes true and 0 becomes false, +12 reads as
    // 12, and the result word ignores case and outer blanks. Each later row breaks one thing: cell
    // 12 is an input, the result field is missing, the number is negative, the value is neither 0
    // nor 1, or the result word is unknown.
    const Case cases[] = {
        {{"BC_1", "D", "output3", "X", "12", "1", "z"}, "control", model::BsrHighImpedanceControl{12, true, model::BsrDisabledResult::Z}},
        {{"BC_1", "D", "output3", "X", "+12", "0", " pull1 "}, "controlr",
         model::BsrHighImpedanceControl{12, false, model::BsrDisabledResult::Pull1}},
        {{"BC_1", "D", "output3", "X", "12", "1", "Z"}, "input", std::nullopt},
        {{"BC_1", "D", "output3", "X", "12", "1"}, "control", std::nullopt},
        {{"BC_1", "D", "output3", "X", "-12", "1", "Z"}, "control", std::nullopt},
        {{"BC_1", "D", "output3", "X", "12", "2", "Z"}, "control", std::nullopt},
        {{"BC_1", "D", "output3", "X", "12", "1", "FLOAT"}, "control", std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<model::Pin> pins = pins_for({{"D", "1"}});
        // The control row stands after the drive row that refers to it, so the reference can only
        // be settled with the whole list at hand.
        formats::bsdl::apply_boundary_cells({cell(11, c.drive), cell(12, {"BC_1", "*", c.control_function, "1"})}, pins);
        // Prints the disabled result, field 6. The row with only six fields wraps to 6 % 6 = 0 and
        // prints the cell type, where a plain index would read past the end.
        EXPECT_EQ(pins[0].bsr_high_impedance, c.expected) << c.drive[6 % c.drive.size()];
        EXPECT_EQ(pins[0].bsr_output_cell, 11u);  // the drive cell is kept without a control
    }
}

TEST(BoundaryCells, CellsThatReachNoPinChangeNothing) {
    std::vector<model::Pin> pins = pins_for({{"D", "7"}, {"INTERNAL_X", "8"}});
    const std::vector<model::Pin> before = pins;
    // In turn: a cell with no port, the word Internal as the port, the functions internal and
    // clock, a row too short to hold a function, and a port that no pin has.
    formats::bsdl::apply_boundary_cells({cell(1, {"BC_1", "*", "input", "X"}), cell(2, {"BC_1", "Internal", "input", "X"}),
                          cell(3, {"BC_1", "D", "internal", "X"}), cell(4, {"BC_1", "D", "clock", "X"}),
                          cell(5, {"BC_1", "D"}), cell(6, {"BC_1", "Q", "input", "X"})},
                         pins);
    for (std::size_t i = 0; i < pins.size(); ++i) {
        EXPECT_FALSE(pins[i].bsr_cell.has_value()) << i;
        EXPECT_FALSE(pins[i].bsr_output_cell.has_value()) << i;
    }
}

TEST(BoundaryCells, PackageNumbersReachPinsButNeverShadowAName) {
    // Pin 0's package number is "B", the name of pin 1: the cell for port B belongs to pin 1.
    std::vector<model::Pin> pins = pins_for({{"A", "B"}, {"B", "C1"}, {"X", "P7"}});
    // No pin is named p7, so the package number P7 of the third pin is tried and matches without
    // regard to case.
    formats::bsdl::apply_boundary_cells({cell(3, {"BC_1", "B", "input", "X"}), cell(4, {"BC_1", "p7", "input", "X"})}, pins);
    EXPECT_FALSE(pins[0].bsr_cell.has_value());
    EXPECT_EQ(pins[1].bsr_cell, 3u);
    EXPECT_EQ(pins[2].bsr_cell, 4u);
}

TEST(BoundaryCells, CellNumbersBeyondTheLongestRegisterAreIgnored) {
    std::vector<model::Pin> pins = pins_for({{"D", "1"}});
    // Cells count from 0, so the register limit itself is the first number out of range. The
    // second number still fits in 32 bits and so tests the limit, not an overflow.
    formats::bsdl::apply_boundary_cells({cell(model::kMaxRegisterBits, {"BC_1", "D", "input", "X"}),
                          cell(4'000'000'000u, {"BC_1", "D", "output3", "X"})},
                         pins);
    EXPECT_FALSE(pins[0].bsr_cell.has_value());
    EXPECT_FALSE(pins[0].bsr_output_cell.has_value());
}

TEST(InstructionOpcodes, TableAndLookup) {
    formats::bsdl::BsdlOpcodeTable table;
    // The name is trimmed and put in upper case, and an X of either case is stored as 0, so
    // 1111X0x0 becomes 11110000.
    formats::bsdl::insert_instruction_opcode(table, " extest ", "1111X0x0");
    formats::bsdl::insert_instruction_opcode(table, "sample/preload", "0101");
    EXPECT_EQ(table.at("EXTEST"), "11110000");
    constexpr std::array<std::string_view, 3> kSample = {"SAMPLE", "SAMPLE_PRELOAD", "SAMPLE/PRELOAD"};
    // Names are tried in the order of the list. SAMPLE is not in the table yet, so SAMPLE_PRELOAD
    // is the hit, which also shows that it matches the spelling with a slash. The last field is
    // the opcode as a number: 0101 is 5.
    EXPECT_EQ(formats::bsdl::find_instruction(table, kSample), (model::JtagInstruction{"SAMPLE_PRELOAD", "0101", 5}));

    formats::bsdl::insert_instruction_opcode(table, "SAMPLE", "");
    // SAMPLE comes first in the list, but an empty opcode does not count as a hit and the search
    // goes on.
    EXPECT_EQ(formats::bsdl::find_instruction(table, kSample)->name, "SAMPLE_PRELOAD");
    formats::bsdl::insert_instruction_opcode(table, "SAMPLE", "+0010");
    // Once SAMPLE has a usable opcode it wins over the later name. The text keeps its plus sign
    // while the number is read as 2.
    EXPECT_EQ(formats::bsdl::find_instruction(table, kSample), (model::JtagInstruction{"SAMPLE", "+0010", 2}));

    formats::bsdl::BsdlOpcodeTable odd;
    // The digit 2 is not binary, so this opcode has no numeric value.
    formats::bsdl::insert_instruction_opcode(odd, "IDCODE", "0102");
    // 65 binary digits are one more than a 64-bit value can hold.
    formats::bsdl::insert_instruction_opcode(odd, "BIG", std::string(65, '1'));
    constexpr std::array<std::string_view, 2> kOthers = {"IDCODE", "big"};
    EXPECT_FALSE(formats::bsdl::find_instruction(odd, kOthers).has_value());
}

TEST(IdcodePatterns, ValueMaskAndErrors) {
    // The four X characters clear the top hex digit of the mask and read as 0 in the value. Both
    // come back as text padded to eight digits.
    EXPECT_EQ(formats::bsdl::parse_idcode_pattern("XXXX" + std::string(27, '0') + "1").value(),
              (model::JtagIdcodePattern{"0x00000001", "0x0FFFFFFF"}));
    EXPECT_EQ(formats::bsdl::parse_idcode_pattern("00000010110100010010000011011101").value(),
              (model::JtagIdcodePattern{"0x02D120DD", "0xFFFFFFFF"}));
    // Length alone is not enough: the second entry is 15 + 1 + 16 = 32 characters with a blank
    // among them, and the third is 32 bytes because its last character takes two in UTF-8. The
    // last two have 32 valid characters but do not end in the fixed 1.
    const std::pair<std::string, formats::bsdl::IdcodePatternError> failures[] = {
        {std::string(31, '1'), formats::bsdl::IdcodePatternError::NotThirtyTwoBits},
        {std::string(15, '1') + " " + std::string(16, '1'), formats::bsdl::IdcodePatternError::NotThirtyTwoBits},
        {std::string(30, '1') + "\xC3\xA9", formats::bsdl::IdcodePatternError::NotThirtyTwoBits},
        {std::string(31, '1') + "0", formats::bsdl::IdcodePatternError::NoFixedLsb},
        {std::string(31, '1') + "X", formats::bsdl::IdcodePatternError::NoFixedLsb},
    };
    for (const auto& [text, error] : failures) {
        auto parsed = formats::bsdl::parse_idcode_pattern(text);
        ASSERT_FALSE(parsed.ok()) << text;
        EXPECT_EQ(parsed.error(), error) << text;
    }
}

}  // namespace
}  // namespace qv::bsdl
