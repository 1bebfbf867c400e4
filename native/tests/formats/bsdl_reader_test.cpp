/*
 * Runs the BSDL reader over one small description held in memory, with each test editing a single
 * passage of it and checking how the resulting device or error changes. The text first loses its
 * comments and carriage returns, then the entity name, register lengths, pin map, port modes,
 * opcodes, boundary cells and identification code are picked out of what remains. Optional parts
 * fall back to a default or stay empty, whereas a missing name, a missing pin map or a malformed
 * IDCODE_REGISTER fails the whole parse.
 */
#include "formats/bsdl/bsdl_reader.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv::bsdl {
namespace {

// A small but complete description; `extra` is appended before the end.
std::string small_bsdl(std::string_view extra = "") {
    // The raw string needs the x delimiter because the BSDL text itself contains a closing
    // parenthesis followed by a quote, as in "IDCODE (0110)", which would end a plain raw string.
    // Tests replace passages of this text by exact match, so a change in its spacing also has to
    // be made in them.
    return std::string(R"x(entity U1 is
  generic (PHYSICAL_PIN_MAP : string := "PKG");
  port (TCK : in bit; D : inout bit_vector(0 to 2); TDO : out bit);
  attribute INSTRUCTION_LENGTH of U1 : entity is 4;
  attribute INSTRUCTION_OPCODE of U1 : entity is "EXTEST (0000), SAMPLE (0101), " & "IDCODE (0110)";
  attribute BOUNDARY_LENGTH of U1 : entity is 3;
  constant PKG : PIN_MAP_STRING := "TCK:1, TDO:2, " &
      "D:(3, 4, 5)";
  attribute BOUNDARY_REGISTER of U1 : entity is
    "2 (BC_1, D(0), input, X), " &
    "1 (BC_1, *, control, 1), " &
    "0 (BC_1, D(0), output3, X, 1, 1, Z)";
  attribute IDCODE_REGISTER of U1 : entity is "0000" & "0010110100010010" & "00001101110" & "1";
)x") + std::string(extra) + "end U1;\n";
}

Result<model::JtagDevice, formats::bsdl::BsdlError> parse(std::string_view text, const char* path = "/tmp/u1.bsd") {
    return formats::bsdl::parse_bsdl(text, path);
}

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After a
// failed parse the caller goes on with an empty device, so further failures in the same test may
// only be echoes of the first.
model::JtagDevice parse_ok(std::string_view text, const char* path = "/tmp/u1.bsd") {
    auto device = parse(text, path);
    EXPECT_TRUE(device.ok()) << (device.ok() ? "" : device.error().message());
    return device.ok() ? device.value() : model::JtagDevice{};
}

// The search resumes after the inserted text; otherwise turning "\n" into "\r\n" would find the
// same newline forever. An empty search text would never end for the same reason. When nothing
// matches, the text comes back unchanged and without a warning, so the test would run on the plain
// description.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(BsdlReader, ReadsEverySection) {
    const model::JtagDevice device = parse_ok(small_bsdl());
    EXPECT_EQ(device.id, "bsdl-U1");
    EXPECT_EQ(device.name, "U1");
    EXPECT_EQ(device.part_number, "U1");
    EXPECT_EQ(device.manufacturer, "Unknown");
    EXPECT_EQ(device.ir_length, 4u);
    EXPECT_EQ(device.bsr_length, 3u);
    ASSERT_EQ(device.pins.size(), 5u);
    // Pins follow the order of the pin map, not of the port clause, which declares D before TDO.
    // The list D:(3, 4, 5) yields three pins that share the name D and differ in their number.
    const char* names[] = {"TCK", "TDO", "D", "D", "D"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(device.pins[i].name, names[i]);
        EXPECT_EQ(device.pins[i].number, std::to_string(i + 1));
    }
    EXPECT_EQ(device.pins[0].direction, model::PinDirection::Clock);
    EXPECT_EQ(device.pins[1].direction, model::PinDirection::Output);
    EXPECT_EQ(device.pins[2].direction, model::PinDirection::Bidir);
    // Cells name D(0) (stopping at its closing parenthesis), which reaches no pin.
    EXPECT_FALSE(device.pins[2].bsr_cell.has_value());
    EXPECT_EQ(device.sample_instruction, (model::JtagInstruction{"SAMPLE", "0101", 5}));
    EXPECT_EQ(device.idcode_instruction, (model::JtagInstruction{"IDCODE", "0110", 6}));
    // The joined literals read 0000 0010 1101 0001 0010 0000 1101 1101 in groups of four, which is
    // 02D120DD. There is no X among them, so every mask bit is set.
    EXPECT_EQ(device.idcode, "0x02D120DD");
    EXPECT_EQ(device.idcode_mask, "0xFFFFFFFF");
    EXPECT_EQ(device.idcode_patterns.size(), 1u);
    EXPECT_FALSE(device.sample_needs_review);
}

TEST(BsdlReader, LineEndsAndComments) {
    const model::JtagDevice lf = parse_ok(small_bsdl());
    EXPECT_EQ(parse_ok(replace_all(small_bsdl(), "\n", "\r\n")), lf);
    // Two hyphens inside a quoted value start a comment.
    const model::JtagDevice cut = parse_ok(replace_all(small_bsdl(), "\"EXTEST (0000), SAMPLE", "\"EXTEST (0000), -- SAMPLE"));
    // The cut takes the rest of that line with it, including the closing quote and the IDCODE
    // entry, and the parse must still succeed.
    EXPECT_FALSE(cut.sample_instruction.has_value());
    // Only a carriage return at the end of a line is dropped; the one between b and c stays.
    // Blanks in front of a comment stay too.
    EXPECT_EQ(formats::bsdl::clean_bsdl_text("a -- x\r\nb\rc -- y\nd\r\n"), "a \nb\rc \nd\n");
    // Once the comment is cut, the lone carriage return stands at the line's end and goes as well.
    EXPECT_EQ(formats::bsdl::clean_bsdl_text("ab\r--c\r\n"), "ab\n");
}

TEST(BsdlReader, ManufacturerGuess) {
    // The maker is searched for in the cleaned text without regard to case, so names inside
    // comments do not count. It is a plain substring search: LAMDA contains AMD, while two blanks
    // in "Texas  Instruments" prevent a match.
    const std::pair<const char*, const char*> cases[] = {
        {"-- Xilinx\n attribute X of U1 : entity is \"lattice and xilinx\";\n", "Lattice"},
        {"port (LAMDA : in bit);\n", "AMD/Xilinx"},
        {"-- made by Altera\n", "Unknown"},
        {"attribute VENDOR of U1 : entity is \"STMicroelectronics\";\n", "STMicroelectronics"},
        {"attribute VENDOR of U1 : entity is \"Texas  Instruments\";\n", "Unknown"},
        {"attribute VENDOR of U1 : entity is \"intel\";\n", "Intel"},
    };
    for (const auto& [extra, maker] : cases) EXPECT_EQ(parse_ok(small_bsdl(extra)).manufacturer, maker) << extra;
}

TEST(BsdlReader, EntityNameFallsBackToTheFileStem) {
    // The attribute lines still contain "entity is", which must not be mistaken for a declaration
    // because no name stands between the two words.
    const std::string nameless = replace_all(small_bsdl(), "entity U1 is", "");
    const model::JtagDevice stem = parse_ok(nameless, "/boards/EP4CE6.bsd");
    EXPECT_EQ(stem.name, "EP4CE6");
    EXPECT_EQ(stem.id, "bsdl-EP4CE6");
    EXPECT_EQ(parse_ok(nameless, "dir/.hidden").name, ".hidden");
    // None of these paths gives a usable stem: the first three have no file name, and the last is
    // not valid UTF-8.
    for (const char* path : {"", "/boards/", "..", "bad\xFF.bsd"}) {
        auto device = parse(nameless, path);
        ASSERT_FALSE(device.ok()) << path;
        EXPECT_EQ(device.error().message(), "Unable to determine BSDL entity name");
    }
}

TEST(BsdlReader, RegisterLengths) {
    // Without INSTRUCTION_LENGTH the reader looks for IR_LENGTH, and takes 8 when that is missing
    // too. The search runs on cleaned text, so the mention in a comment is ignored while the one
    // in a quoted value gives 6.
    const std::string no_ir = replace_all(small_bsdl(), "attribute INSTRUCTION_LENGTH of U1 : entity is 4;", "");
    EXPECT_EQ(parse_ok(no_ir).ir_length, 8u);
    EXPECT_EQ(parse_ok(no_ir + "-- IR_LENGTH = 6\n").ir_length, 8u);
    EXPECT_EQ(parse_ok(replace_all(no_ir, "end U1;", "attribute X of U1 : entity is \"IR_LENGTH=6\"; end U1;")).ir_length,
              6u);
    // 4294967296 is one more than 32 bits can hold. The result is the default 8 and not the 6
    // offered by IR_LENGTH, because an attribute that is present but unusable does not open the
    // fallback.
    const std::string huge = replace_all(small_bsdl("attribute Y of U1 : entity is \"IR_LENGTH = 6\";\n"),
                                         "entity is 4;", "entity is 4294967296;");
    EXPECT_EQ(parse_ok(huge).ir_length, 8u);
    // Lengths a capture could never shift count as not given.
    EXPECT_EQ(parse_ok(replace_all(small_bsdl(), "entity is 4;", "entity is 524297;")).ir_length, 8u);
    // Zero is kept as a stated length, distinct from the empty value that marks a length as
    // missing or unusable.
    EXPECT_EQ(parse_ok(replace_all(small_bsdl(), "entity is 3;", "entity is 0;")).bsr_length, 0u);
    EXPECT_FALSE(parse_ok(replace_all(small_bsdl(), "entity is 3;", "entity is 600000;")).bsr_length.has_value());
    // ... but Start Scan can still say which length it was.
    EXPECT_EQ(parse_ok(replace_all(small_bsdl(), "entity is 3;", "entity is 2000000000;")).unusable_bsr_length,
              std::optional<std::string>("2000000000"));
    EXPECT_EQ(parse_ok(small_bsdl()).unusable_bsr_length, std::nullopt);
}

TEST(BsdlReader, PinSources) {
    // An empty item and a repeated pin both make pins.
    const model::JtagDevice listed = parse_ok(replace_all(small_bsdl(), "\"D:(3, 4, 5)\"", "\"D:(3,,3)\""));
    ASSERT_EQ(listed.pins.size(), 5u);
    EXPECT_EQ(listed.pins[3].number, "");
    EXPECT_EQ(listed.pins[4].number, "3");

    // Only the first PIN_MAP_STRING is read, so the second package adds no pins and changes no
    // numbers.
    const model::JtagDevice two_packages =
        parse_ok(small_bsdl("constant OTHER : PIN_MAP_STRING := \"TCK:9, TDO:8\";\n"));
    EXPECT_EQ(two_packages.pins.size(), 5u);

    // Misspelling the type hides the pin map, which makes the reader turn to PIN statements. There
    // the pin number stands on the left and the port on the right; the keyword may be in either
    // case and blanks around the equals sign are optional.
    const std::string without_map = replace_all(small_bsdl(), "PIN_MAP_STRING", "PIN_MAP_STRUNG");
    const model::JtagDevice statements = parse_ok(without_map + "PIN \"A1\" = \"TDI\"\npin \"B2\"=\"TDO\"\n");
    ASSERT_EQ(statements.pins.size(), 2u);
    EXPECT_EQ(statements.pins[0].name, "TDI");
    EXPECT_EQ(statements.pins[0].number, "A1");
    EXPECT_EQ(statements.pins[1].direction, model::PinDirection::Output);

    auto none = parse(without_map);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().message(), "BSDL does not contain a usable PIN_MAP_STRING");
}

TEST(BsdlReader, PortClauseEndsAtTheFirstParenthesisBeforeASemicolon) {
    // The parenthesis that closes (0 to 7) is followed by a semicolon, so the clause ends there. D
    // has already been read as out, while TDO keeps the Output guessed from its name although the
    // text says in. The range creates no pins; their number comes from the map.
    const std::string text = replace_all(small_bsdl(), "port (TCK : in bit; D : inout bit_vector(0 to 2); TDO : out bit);",
                                         "port (TCK : in bit; D : out bit_vector(0 to 7); TDO : in bit);");
    const model::JtagDevice device = parse_ok(text);
    EXPECT_EQ(device.pins[2].direction, model::PinDirection::Output);  // D
    EXPECT_EQ(device.pins[1].direction, model::PinDirection::Output);  // TDO got no entry
    // "port" inside a longer word is no port clause; a mode followed by a letter is no mode.
    const std::string word = replace_all(small_bsdl(), "port (TCK : in bit; D : inout", "export (TCK : in bit; D : outx");
    EXPECT_EQ(parse_ok(word).pins[2].direction, model::PinDirection::Bidir);
    // Word characters are Unicode ones: a letter with a diacritic joins "port" into a word.
    const std::string accented = replace_all(small_bsdl(), "port (TCK : in bit; D : inout", "\xC3\xA9port (TCK : in bit; D : out");
    EXPECT_EQ(parse_ok(accented).pins[2].direction, model::PinDirection::Bidir);
}

TEST(BsdlReader, PatternsUseUnicodeClasses) {
    EXPECT_EQ(parse_ok(replace_all(small_bsdl(), "entity U1 is", "entity \xC3\x9Cn\xC3\xAF is")).name, "\xC3\x9Cn\xC3\xAF");
    // Arabic-Indic digits match the length pattern but are no number: the default applies,
    // and IR_LENGTH is not consulted because INSTRUCTION_LENGTH matched.
    const std::string arabic = replace_all(small_bsdl("-- x\nattribute Z of U1 : entity is \"IR_LENGTH=6\";\n"),
                                           "entity is 4;", "entity is \xD9\xA1\xD9\xA0;");
    EXPECT_EQ(parse_ok(arabic).ir_length, 8u);
}

TEST(BsdlReader, OpcodeEntries) {
    const auto with_opcodes = [](std::string_view opcodes) {
        return replace_all(small_bsdl(), "\"EXTEST (0000), SAMPLE (0101), \" & \"IDCODE (0110)\"", opcodes);
    };
    // Several opcodes for one instruction select it alike: the first is taken. A space inside one
    // opcode makes no opcode.
    const model::JtagDevice listed = parse_ok(with_opcodes("\"SAMPLE (0101, 0111), IDCODE (01 10)\""));
    ASSERT_TRUE(listed.sample_instruction.has_value());
    EXPECT_EQ(listed.sample_instruction->opcode, "0101");
    EXPECT_FALSE(listed.idcode_instruction.has_value());
    // Blanks around the commas of an opcode list are allowed, unlike blanks within an opcode.
    EXPECT_EQ(parse_ok(with_opcodes("\"SAMPLE(0101 ,0111 , 1111)\"")).sample_instruction->opcode, "0101");
    // The slash becomes an underscore in the reported name. An entry called exactly SAMPLE is
    // preferred over SAMPLE/PRELOAD even when it comes later in the list.
    EXPECT_EQ(parse_ok(with_opcodes("\"SAMPLE/PRELOAD (0101)\"")).sample_instruction->name, "SAMPLE_PRELOAD");
    EXPECT_EQ(parse_ok(with_opcodes("\"SAMPLE/PRELOAD (0111), SAMPLE (0101)\"")).sample_instruction->name, "SAMPLE");
    // The identification code comes from IDCODE_REGISTER and does not depend on an IDCODE opcode
    // being listed.
    const model::JtagDevice no_idcode = parse_ok(with_opcodes("\"SAMPLE (0101)\""));
    EXPECT_FALSE(no_idcode.idcode_instruction.has_value());
    EXPECT_TRUE(no_idcode.idcode.has_value());
}

TEST(BsdlReader, BoundaryCellsThroughTheReader) {
    const std::string text = replace_all(small_bsdl(), "D : inout bit_vector(0 to 2)", "D0, D1 : inout bit")
        .replace(0, 0, "");
    const std::string cells = R"x("2 (BC_1, D0, input, X), " & "1 (BC_1, *, control, 1), " &
    "0 (BC_1, D0, output3, X, 1, 1, Z), 12 (BC_1, D1(3), output3, X, 11, 1, Z), 99999999999 (BC_1, D1, input, X)")x";
    std::string with_cells = replace_all(text, R"x("D:(3, 4, 5)")x", R"x("D0:3, D1:4")x");
    // Swaps the whole BOUNDARY_REGISTER value, from its first cell up to the semicolon that ends
    // the attribute.
    const auto start = with_cells.find("\"2 (BC_1");
    with_cells.replace(start, with_cells.find(";", start) - start, cells);
    const model::JtagDevice device = parse_ok(with_cells);
    ASSERT_EQ(device.pins.size(), 4u);
    // D0 gathers its data from two cells: 2 captures the input and 0 drives the output. The tail
    // "1, 1, Z" of cell 0 says that control cell 1 disables the driver when it holds 1, leaving
    // the pin at high impedance.
    EXPECT_EQ(device.pins[2].bsr_cell, 2u);
    EXPECT_EQ(device.pins[2].bsr_output_cell, 0u);
    EXPECT_EQ(device.pins[2].bsr_high_impedance, (model::BsrHighImpedanceControl{1, true, model::BsrDisabledResult::Z}));
    // Neither entry for D1 gives it a capture cell, and the pin ends up hidden.
    EXPECT_FALSE(device.pins[3].bsr_cell.has_value());
    EXPECT_FALSE(device.pins[3].visible);

    // A cell's fields end at the first closing parenthesis, so D(3) leaves "D(3" and everything
    // after it is lost. The second cell is dropped because its number does not fit in 32 bits.
    const auto raw = formats::bsdl::collect_bsdl_captures("12 ( BC_1, D(3), output3, X, 11, 1, Z ) 4294967296 (BC_1, A, input, X)");
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_EQ(raw[0].number, 12u);
    EXPECT_EQ(raw[0].fields, (std::vector<std::string>{"BC_1", "D(3"}));
}

TEST(BsdlReader, IdcodeRegisterForms) {
    const auto with_idcode = [](std::string_view value) {
        return replace_all(small_bsdl(), R"("0000" & "0010110100010010" & "00001101110" & "1")", value);
    };
    const std::string full = "00000010110100010010000011011101";
    // The first pattern supplies the device's main code and mask. In the second, the four leading
    // X bits clear the top hex digit of the mask, giving 0x0FFFFFFF.
    const model::JtagDevice two = parse_ok(with_idcode("\"" + full + ",XXXX" + full.substr(4) + "\""));
    ASSERT_EQ(two.idcode_patterns.size(), 2u);
    EXPECT_EQ(two.idcode, "0x02D120DD");
    EXPECT_EQ(two.idcode_mask, "0xFFFFFFFF");
    EXPECT_EQ(two.idcode_patterns[1].mask, "0x0FFFFFFF");

    // Builds the largest accepted value: 64 patterns of 32 bits and 63 commas, 2111 characters.
    // The closing quote is left off so that the failure cases below can append to it.
    std::string sixty_four = "\"" + full;
    for (int i = 1; i < 64; ++i) sixty_four += "," + full;
    EXPECT_EQ(parse_ok(with_idcode(sixty_four + "\"")).idcode_patterns.size(), 64u);

    // Size is checked before the patterns are counted: one character more than 2111 already fails
    // on size. The 64 commas are short enough to pass that check but make 65 empty patterns, so
    // they fail on the count. Patterns are not trimmed, which is why a blank after a comma is an
    // error.
    const std::pair<std::string, std::string> failures[] = {
        {"\"0000\" & \"0010110100010010\" &", "IDCODE_REGISTER contains a trailing concatenation operator"},
        {"\"0000" + full.substr(4), "IDCODE_REGISTER contains an unterminated quoted string"},
        {full, "IDCODE_REGISTER must use only double-quoted string literals joined by &"},
        {"\"" + full + "\" \"1\"", "IDCODE_REGISTER must use only double-quoted string literals joined by &"},
        {"", "IDCODE_REGISTER must use only double-quoted string literals joined by &"},
        {sixty_four + "1\"", "IDCODE_REGISTER exceeds the supported bounded pattern list size"},
        {sixty_four + "," + full + "\"", "IDCODE_REGISTER exceeds the supported bounded pattern list size"},
        {"\"" + std::string(64, ',') + "\"", "IDCODE_REGISTER must contain between 1 and 64 patterns"},
        {"\"" + full.substr(1) + "\"", "Each IDCODE_REGISTER pattern must contain exactly 32 bits using only 0, 1, or X"},
        {"\"" + full + ", " + full + "\"",
         "Each IDCODE_REGISTER pattern must contain exactly 32 bits using only 0, 1, or X"},
        {"\"" + full.substr(0, 31) + "0\"", "Each IDCODE_REGISTER pattern must have a fixed 1 in its least-significant bit"},
    };
    for (const auto& [value, message] : failures) {
        auto device = parse(with_idcode(value));
        ASSERT_FALSE(device.ok()) << value;
        EXPECT_EQ(device.error().message(), message) << value;
    }
}

TEST(BsdlReader, FileEntryPointReportsUnreadableFiles) {
    auto missing = formats::bsdl::parse_bsdl_file("/nonexistent/dir/x.bsd");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, formats::bsdl::BsdlErrorKind::FileUnreadable);
    EXPECT_NE(missing.error().message().find("/nonexistent/dir/x.bsd"), std::string::npos);
    // The fixture directory exists, so this reaches the check on the file type and not the one for
    // a missing path.
    auto directory = formats::bsdl::parse_bsdl_file(QV_TEST_FIXTURES);
    ASSERT_FALSE(directory.ok());
    EXPECT_NE(directory.error().message().find("is not a regular file"), std::string::npos);
}

}  // namespace
}  // namespace qv::bsdl
