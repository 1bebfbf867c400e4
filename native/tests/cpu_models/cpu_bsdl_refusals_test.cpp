// The strict CPU BSDL reader on broken copies of a cut-down STM32F469 file: each copy breaks one
// rule and must give exactly that rule's refusal; a few copies bend a rule without breaking it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu_bsdl_fixture.h"
#include "cpu_models/cpu_model_builder.h"

namespace qv::cpu_models {
namespace {

using E = CpuBsdlError;

// Its 5-bit instruction register and seven boundary cells decide which later rule a changed value
// runs into.
const char* const kCutFile = "STM32F469_cpu_cut.bsd";

// Views are enough because the fragments are string literals or constants made from them, which
// outlive the table.
struct Edit {
    std::string_view from;  // its first occurrence is replaced
    std::string_view to;
};

struct Case {
    const char* what;
    // Applied in order, each to the result of the one before, so a row can remove a statement and
    // then put it back in another place.
    std::vector<Edit> edits;
    std::optional<E> expected;  // nothing: the copy is still accepted
};

// The fragments below must match the fixture byte for byte, tabs and runs of blanks included. This
// one starts after the word attribute, so that word stays in the text when a row swaps the rest.
// Lengths 1 and 1025 are out of range. 2 and 1024 pass the range check and fail one rule later,
// because the file's 5-bit opcodes no longer match the register, and that later error is what
// shows both bounds are inclusive.
constexpr std::string_view kIrStatement = "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 5;";
// The upper bound is shown in the same way: 1048577 is out of range, while 1048576 (2^20) passes
// and is then refused because the file lists only seven cells. A length of 8 meets that same
// refusal with the smallest possible difference.
constexpr std::string_view kBsrStatement = "BOUNDARY_LENGTH of STM32F469_F479_LQFP176: entity is 7;";
// Rows delete this statement, double it or add text behind it. An attribute moved behind it is
// refused as invalid, not ignored. That matters for COMPLIANCE_PATTERNS, which is optional: if the
// misplaced statement were ignored, the copy would be accepted.
constexpr std::string_view kEnd = " end STM32F469_F479_LQFP176;";
// The fragment ends at the closing parenthesis, so whatever joins this cell to the next stays in
// place. Valid numbers are 0 to 6, so renumbering it 7 is past the length and 1 collides with the
// cell of PE3. VDD has bits 0 to 12: VDD(13) is undeclared, whereas VDD(3) exists but is a linkage
// port and gets a different error. pe2 collides with PE2 because names are compared without regard
// to case.
constexpr std::string_view kBoot0Cell = "\"0      (BC_4,   BOOT0,          INPUT,\t  X)";
// Renaming this entry to SAMPLER gives the missing-instruction error although PRELOAD still has
// the same opcode, so PRELOAD alone does not stand in for SAMPLE. A HIGHZ opcode of 0001X is
// refused because X matches either bit and so covers 00010.
constexpr std::string_view kSample = "\"SAMPLE  (00010),\"";
// PRELOAD may share SAMPLE's opcode as long as it is the same exact pattern; 0001X is not. Turning
// this entry into a second SAMPLE-like name with opcode 00011 leaves two candidates for the sample
// opcode, which is refused.
constexpr std::string_view kPreload = "\"PRELOAD (00010),\"";
// A one-bit port that rows can reshape without touching the rest of the clause. In the port-bit
// rows the 13-bit vector is resized instead: the other ports have 20 bits, so 5,980 more reach
// exactly 6,000 and 6,000 more give 6,020.
constexpr std::string_view kPe3Port = "PE3        : inout   bit;";

// The expected errors separate two situations. A Missing error means no such statement was found
// at all, as when it is commented out or its name is changed. A statement that is found but is
// malformed, repeated, misplaced or names another entity gives the attribute's own range or
// validity error. Keep this split when adding rows, since a wrong choice of error fails the test
// even though the copy is refused.
const std::vector<Case>& cases() {
    // The lower-case and no-break-space rows set the length to 1 on purpose: a statement that is
    // found gives the range error, one that is overlooked would give the Missing error. The rows
    // hiding a statement in a comment or literal work the other way round, as a second visible
    // statement would be refused. In the non-ASCII row the literal is split after \xA9 because the
    // e of entity is a hex digit and would otherwise become part of the escape.
    static const std::vector<Case> table = {
        {"the cut file itself", {}, std::nullopt},
        {"literal left open", {{"\"(NRST) (0)\";", "\"(NRST) (0);"}}, E::EntityNotUnique},
        {"-- inside a literal cuts its line", {{"\"(NRST) (0)\";", "\"(NRST) -- (0)\";"}}, E::EntityNotUnique},
        {"second entity", {{kEnd, " end STM32F469_F479_LQFP176;\nentity OTHER is\nend OTHER;"}}, E::EntityNotUnique},
        {"no entity header", {{" entity STM32F469_F479_LQFP176 is", " entities STM32F469_F479_LQFP176 is"}},
         E::EntityNotUnique},
        {"entity keyword glued to a letter beyond ASCII",
         {{" entity STM32F469_F479_LQFP176 is", " \xC3\xA9" "entity STM32F469_F479_LQFP176 is"}}, E::EntityNotUnique},
        {"entity name ending in _", {{" entity STM32F469_F479_LQFP176 is", " entity STM32F469_F479_LQFP176_ is"}},
         E::EntityNotUnique},
        {"no closing statement", {{kEnd, ""}}, E::EntityNotUnique},
        {"second closing statement", {{kEnd, " end STM32F469_F479_LQFP176;\nend;"}}, E::EntityNotUnique},
        {"closing as end entity NAME in any case", {{kEnd, " END   Entity stm32f469_f479_lqfp176 ;"}}, std::nullopt},

        {"no INSTRUCTION_LENGTH", {{"   attribute INSTRUCTION_LENGTH", "   -- attribute INSTRUCTION_LENGTH"}},
         E::MissingInstructionLength},
        {"INSTRUCTION_LENGTH 1", {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 1;"}},
         E::InstructionLengthOutOfRange},
        {"INSTRUCTION_LENGTH 1025", {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 1025;"}},
         E::InstructionLengthOutOfRange},
        {"INSTRUCTION_LENGTH with a sign", {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is +5;"}},
         E::InstructionLengthOutOfRange},
        {"INSTRUCTION_LENGTH with a fraction",
         {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 5.0;"}}, E::InstructionLengthOutOfRange},
        {"INSTRUCTION_LENGTH empty", {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is ;"}},
         E::InstructionLengthOutOfRange},
        {"INSTRUCTION_LENGTH twice, both valid",
         {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 5;\n"
                         "attribute INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 5;"}},
         E::InstructionLengthOutOfRange},
        {"INSTRUCTION_LENGTH of another entity", {{kIrStatement, "INSTRUCTION_LENGTH of OTHER: entity is 5;"}},
         E::InstructionLengthOutOfRange},
        {"INSTRUCTION_LENGTH without the colon",
         {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176 entity is 5;"}}, E::InstructionLengthOutOfRange},
        {"INSTRUCTION_LENGTH without entity is", {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: 5;"}},
         E::InstructionLengthOutOfRange},
        {"INSTRUCTION_LENGTH after the closing statement",
         {{"   attribute INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 5;", ""},
          {kEnd, " end STM32F469_F479_LQFP176;\nattribute INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 5;"}},
         E::InstructionLengthOutOfRange},
        {"lower-case statement is found",
         {{"attribute INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 5;",
           "attribute instruction_length of stm32f469_f479_lqfp176: ENTITY IS 1;"}},
         E::InstructionLengthOutOfRange},
        {"no-break space after attribute",
         {{"attribute INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 5;",
           "attribute\xC2\xA0INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 1;"}},
         E::InstructionLengthOutOfRange},
        {"leading zero", {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 05;"}}, std::nullopt},
        {"INSTRUCTION_LENGTH 2 passes its range",
         {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 2;"}}, E::SampleOpcodeInvalid},
        {"INSTRUCTION_LENGTH 1024 passes its range",
         {{kIrStatement, "INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 1024;"}}, E::SampleOpcodeInvalid},
        {"statement in a comment is not seen",
         {{"   attribute INSTRUCTION_LENGTH",
           "   -- attribute INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 9;\n   attribute INSTRUCTION_LENGTH"}},
         std::nullopt},
        {"statement in a literal is not seen",
         {{"\"(NRST) (0)\"", "\"(NRST) (0) attribute INSTRUCTION_LENGTH of STM32F469_F479_LQFP176: entity is 9;\""}},
         std::nullopt},

        {"no BOUNDARY_LENGTH", {{"   attribute BOUNDARY_LENGTH", "   -- attribute BOUNDARY_LENGTH"}},
         E::MissingBoundaryLength},
        {"BOUNDARY_LENGTH 0", {{kBsrStatement, "BOUNDARY_LENGTH of STM32F469_F479_LQFP176: entity is 0;"}},
         E::BoundaryLengthOutOfRange},
        {"BOUNDARY_LENGTH 1048577", {{kBsrStatement, "BOUNDARY_LENGTH of STM32F469_F479_LQFP176: entity is 1048577;"}},
         E::BoundaryLengthOutOfRange},
        {"BOUNDARY_LENGTH 1048576 passes its range",
         {{kBsrStatement, "BOUNDARY_LENGTH of STM32F469_F479_LQFP176: entity is 1048576;"}}, E::BoundaryLengthOverListedCells},
        {"BOUNDARY_LENGTH twice",
         {{kBsrStatement, "BOUNDARY_LENGTH of STM32F469_F479_LQFP176: entity is 7;\n"
                          "attribute BOUNDARY_LENGTH of STM32F469_F479_LQFP176: entity is 7;"}},
         E::BoundaryLengthOutOfRange},

        {"no INSTRUCTION_OPCODE", {{"attribute INSTRUCTION_OPCODE", "attribute INSTRUCTION_OPCODES"}},
         E::MissingSampleInstruction},
        {"no SAMPLE-named instruction", {{kSample, "\"SAMPLER (00010),\""}}, E::MissingSampleInstruction},
        {"HIGHZ 0001X covers SAMPLE", {{"\"IDCODE  (00001)\"", "\"IDCODE  (00001), HIGHZ (0001X)\""}},
         E::SampleOpcodeInvalid},
        {"SAMPLE with two opcodes", {{kSample, "\"SAMPLE  (00010, 00011),\""}}, E::SampleOpcodeInvalid},
        {"SAMPLE and SAMPLE_PRELOAD", {{kPreload, "\"SAMPLE_PRELOAD (00011),\""}}, E::SampleOpcodeInvalid},
        {"SAMPLE and sample", {{kPreload, "\"sample (00011),\""}}, E::SampleOpcodeInvalid},
        {"SAMPLE.PRELOAD", {{kSample, "\"SAMPLE.PRELOAD  (00010),\""}}, E::SampleOpcodeInvalid},
        {"opcode wider than the register", {{kSample, "\"SAMPLE  (000100),\""}}, E::SampleOpcodeInvalid},
        {"SAMPLE opcode with a don't-care", {{kSample, "\"SAMPLE  (0001X),\""}}, E::SampleOpcodeInvalid},
        {"PRELOAD alias that is not exact", {{kPreload, "\"PRELOAD (0001X),\""}}, E::SampleOpcodeInvalid},
        {"trailing comma in the list", {{"\"IDCODE  (00001)\";", "\"IDCODE  (00001),\";"}}, E::SampleOpcodeInvalid},
        {"sample/preload in lower case", {{kSample, "\"sample/preload (00010),\""}}, std::nullopt},

        {"capture narrower than the register", {{"\"XXX01\"", "\"XXX0\""}}, E::InstructionCaptureInvalid},
        {"capture with ?", {{"\"XXX01\"", "\"XXX0?\""}}, E::InstructionCaptureInvalid},
        {"capture twice",
         {{"\"XXX01\";", "\"XXX01\";\nattribute INSTRUCTION_CAPTURE of STM32F469_F479_LQFP176: entity is \"XXX01\";"}},
         E::InstructionCaptureInvalid},

        {"COMPLIANCE_PATTERNS of another entity",
         {{"COMPLIANCE_PATTERNS of STM32F469_F479_LQFP176", "COMPLIANCE_PATTERNS of STM32F469"}},
         E::CompliancePatternsInvalid},
        {"COMPLIANCE_PATTERNS after the closing statement",
         {{"   attribute COMPLIANCE_PATTERNS of STM32F469_F479_LQFP176: entity is \n        \"(NRST) (0)\";", ""},
          {kEnd, " end STM32F469_F479_LQFP176;\nattribute COMPLIANCE_PATTERNS of STM32F469_F479_LQFP176: entity is \"\";"}},
         E::CompliancePatternsInvalid},

        {"no IDCODE_REGISTER", {{"attribute IDCODE_REGISTER", "attribute IDCODE_REGISTERS"}}, E::MissingIdcodeRegister},
        {"IDCODE ending in 0", {{"\"1\";                  --", "\"0\";                  --"}}, E::IdcodeRegisterInvalid},
        {"IDCODE with a trailing comma", {{"\"1\";                  --", "\"1,\";                  --"}},
         E::IdcodeRegisterInvalid},

        {"no BOUNDARY_REGISTER", {{"attribute BOUNDARY_REGISTER", "attribute BOUNDARY_REGISTERS"}},
         E::MissingBoundaryRegister},

        {"no port clause", {{"   port (", "   ports ("}}, E::MissingPortDeclaration},
        {"std_ulogic port", {{kPe3Port, "PE3        : inout   std_ulogic;"}}, E::PortDeclarationUnsupported},
        {"integer port", {{kPe3Port, "PE3        : inout   integer;"}}, E::PortDeclarationUnsupported},
        {"two names without a comma", {{kPe3Port, "PE3 PE4    : inout   bit;"}}, E::PortDeclarationUnsupported},
        {"name with two underscores", {{kPe3Port, "PE3__X     : inout   bit;"}}, E::PortDeclarationUnsupported},
        {"entry without a colon", {{kPe3Port, "PE3          inout   bit;"}}, E::PortDeclarationUnsupported},
        {"JTCK and jtck", {{kPe3Port, "PE3        : inout   bit; jtck : in bit;"}}, E::PortDeclarationUnsupported},
        {"second port clause", {{"   use STD_1149_1_2001.all;", "   port (X : in bit);\n   use STD_1149_1_2001.all;"}},
         E::PortDeclarationUnsupported},
        {"text between the clause and its ;", {{"\t);", "\t) x;"}}, E::PortDeclarationUnsupported},
        {"6,020 port bits", {{"bit_vector(0 to 12)", "bit_vector(0 to 5999)"}}, E::TooManyPortBits},
        {"6,000 port bits", {{"bit_vector(0 to 12)", "bit_vector(0 to 5979)"}}, std::nullopt},

        {"cell with two fields", {{kBoot0Cell, "\"0      (BC_4,   BOOT0)"}}, E::BoundaryRegisterSyntax},
        {"cell without parentheses", {{kBoot0Cell, "\"0      BC_4,   BOOT0,          INPUT,\t  X"}},
         E::BoundaryRegisterSyntax},
        {"fewer cells than the length", {{kBsrStatement, "BOUNDARY_LENGTH of STM32F469_F479_LQFP176: entity is 8;"}},
         E::BoundaryLengthOverListedCells},
        {"malformed port reference", {{kBoot0Cell, "\"0      (BC_4,   BOOT0(x),          INPUT,\t  X)"}},
         E::BoundaryRegisterSyntax},
        {"undeclared port", {{kBoot0Cell, "\"0      (BC_4,   BOOT1,          INPUT,\t  X)"}},
         E::BoundarySignalUndeclared},
        {"index on a scalar port", {{kBoot0Cell, "\"0      (BC_4,   BOOT0(0),          INPUT,\t  X)"}},
         E::BoundarySignalUndeclared},
        {"vector port without an index", {{kBoot0Cell, "\"0      (BC_4,   VDD,          INPUT,\t  X)"}},
         E::BoundarySignalUndeclared},
        {"index past the vector", {{kBoot0Cell, "\"0      (BC_4,   VDD(13),          INPUT,\t  X)"}},
         E::BoundarySignalUndeclared},
        {"input cell on a linkage port", {{kBoot0Cell, "\"0      (BC_4,   VDD(3),          INPUT,\t  X)"}},
         E::BoundaryCellNonIoPort},
        {"cell number twice", {{kBoot0Cell, "\"1      (BC_4,   BOOT0,          INPUT,\t  X)"}},
         E::DuplicateBoundaryCell},
        {"cell number past the length", {{kBoot0Cell, "\"7      (BC_4,   BOOT0,          INPUT,\t  X)"}},
         E::BoundaryCellOutOfRange},
        {"two input cells on one pin", {{kBoot0Cell, "\"0      (BC_4,   pe2,          INPUT,\t  X)"}},
         E::DuplicateObservableIo},
    };
    return table;
}

// Takes the text by value, so the caller's original stays unchanged for the next row.
std::string edited(std::string text, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) {
        const std::size_t at = text.find(edit.from);
        // An edit that finds nothing must fail loudly. Without this, a row that expects acceptance
        // would pass on an unedited copy and test nothing.
        if (at == std::string::npos) {
            ADD_FAILURE() << "not in the fixture: " << edit.from;
            continue;
        }
        // Each edit replaces once and does not search again, so the new text may contain the old
        // fragment, as the rows that repeat a statement do.
        text.replace(at, edit.from.size(), edit.to);
    }
    return text;
}

TEST(CpuBsdlRefusals, EachBrokenRuleGivesItsOwnRefusal) {
    const std::string original = read_bsdl_fixture(kCutFile);
    // read_bsdl_fixture gives an empty string when the file cannot be opened. Stopping here
    // reports that once instead of as a failed edit in nearly every row.
    ASSERT_FALSE(original.empty());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const auto profile = build_cpu_model_from_bsdl(edited(original, c.edits));
        // Accepted rows are as important as refused ones: they show that a rule is not stricter
        // than intended, for example that a length of 05 still reads as 5.
        if (!c.expected) {
            EXPECT_TRUE(profile.ok()) << message(profile.error());
            continue;
        }
        // The error may be read only from a failed result, so a wrongly accepted copy ends the
        // test here and the later rows do not run.
        ASSERT_FALSE(profile.ok());
        EXPECT_EQ(profile.error(), *c.expected) << message(profile.error());
    }
}

TEST(CpuBsdlRefusals, CutFileProfile) {
    const auto profile = build_cpu_model_from_bsdl(read_bsdl_fixture(kCutFile));
    ASSERT_TRUE(profile.ok()) << message(profile.error());
    EXPECT_EQ(profile->port_bits, 33u);  // 9 scalar I/O + VDD 13 + VSS 10 + VSSA
    // Only three of the seven cells give a pin. They are ordered by cell number, which puts PE3
    // before PE2.
    EXPECT_EQ(profile->observable_io,
              (std::vector<CpuObservableIo>{{"BOOT0", 0}, {"PE3", 1}, {"PE2", 4}}));
}

TEST(CpuBsdlRefusals, OptionalStatementsMayBeAbsent) {
    // Renaming the attributes leaves the rest of each statement intact, so the text stays well
    // formed and unknown attributes are passed over. The same kind of renaming applied to
    // IDCODE_REGISTER or BOUNDARY_REGISTER is refused in the table.
    std::string text = edited(read_bsdl_fixture(kCutFile), {{"attribute INSTRUCTION_CAPTURE", "attribute X_CAPTURE"},
                                                            {"attribute COMPLIANCE_PATTERNS", "attribute X_PATTERNS"}});
    const auto profile = build_cpu_model_from_bsdl(text);
    ASSERT_TRUE(profile.ok()) << message(profile.error());
    EXPECT_FALSE(profile->instruction_capture.has_value());
    EXPECT_FALSE(profile->has_compliance_patterns);
}

TEST(CpuBsdlRefusals, ByteBudgetIsSixteenMebibytes) {
    std::string text = read_bsdl_fixture(kCutFile);
    // Line feeds after the closing statement have no meaning, so the padding changes nothing but
    // the size. A text of exactly the limit is accepted.
    text.resize(kMaxCpuBsdlBytes, '\n');
    EXPECT_TRUE(build_cpu_model_from_bsdl(text).ok());
    // One byte more is refused, so the limit is inclusive and the size is the only difference
    // between the two calls.
    text.push_back('\n');
    const auto over = build_cpu_model_from_bsdl(text);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), E::ByteBudgetExceeded);
}

// A register of `pins` BC_1 input cells, one per bit of a vector port P.
std::string wide_register_file(std::size_t pins) {
    // pins must be at least 1, because pins - 1 is unsigned and would wrap for 0. The rest is the
    // least the reader accepts: a 2-bit register with SAMPLE, a 32-bit IDCODE ending in 1, and no
    // capture or compliance statement.
    std::string text = "entity WIDE is port (TCK : in bit; P : inout bit_vector(" + std::to_string(pins - 1) +
                       " downto 0));\n"
                       "attribute INSTRUCTION_LENGTH of WIDE : entity is 2;\n"
                       "attribute INSTRUCTION_OPCODE of WIDE : entity is \"SAMPLE (01), BYPASS (11)\";\n"
                       "attribute IDCODE_REGISTER of WIDE : entity is \"00000000000000000000000000000001\";\n"
                       "attribute BOUNDARY_LENGTH of WIDE : entity is " +
                       std::to_string(pins) + ";\nattribute BOUNDARY_REGISTER of WIDE : entity is\n";
    for (std::size_t i = 0; i < pins; ++i) {
        text += "\"" + std::to_string(i) + " (BC_1, P(" + std::to_string(i) + "), input, X)";
        // The comma between cells goes inside the literal and the & outside it. For two pins the
        // lines end in ," & and then in "; which closes the attribute statement.
        text += i + 1 < pins ? ",\" &\n" : "\";\n";
    }
    return text + "end WIDE;\n";
}

TEST(CpuBsdlRefusals, AtMost3200ObservablePins) {
    // 3,200 pins plus TCK are 3,201 port bits, well under the 6,000 allowed, so the port limit
    // cannot interfere with the pin limit tested here.
    const auto most = build_cpu_model_from_bsdl(wide_register_file(3200));
    ASSERT_TRUE(most.ok()) << message(most.error());
    EXPECT_EQ(most->observable_io.size(), 3200u);
    // The last entry shows that nothing was cut off: bit 3199 is read through cell 3199.
    EXPECT_EQ(most->observable_io.back(), (CpuObservableIo{"P(3199)", 3199}));
    // One more pin changes only the size of the port and of the register, so the refusal can come
    // only from the pin limit.
    const auto over = build_cpu_model_from_bsdl(wide_register_file(3201));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error(), E::TooManyObservableIo);
}

TEST(CpuBsdlRefusals, EveryKindHasItsSentence) {
    // The sentences are compared in full, so rewording one means changing it here too.
    EXPECT_EQ(message(E::ByteBudgetExceeded), "BSDL exceeds the CPU parser byte budget");
    EXPECT_EQ(message(E::TooManyPortBits), "BSDL declares more than 6,000 total port bits");
    EXPECT_EQ(message(E::SnapshotLengthMismatch), "the CPU snapshot length does not match the read-only plan");
    // This kind begins with the general boundary-register syntax sentence and puts its own detail
    // after the colon.
    EXPECT_EQ(message(E::BoundaryLengthOverListedCells),
              "BSDL boundary-register syntax is not supported by the strict parser: BOUNDARY_LENGTH is over the number of "
              "cells the boundary register lists");
    // Fixes the number of error kinds at 30. Adding or removing one fails here until the number is
    // updated, a prompt to check that the new kind has its sentence.
    EXPECT_EQ(error_entries(E::ByteBudgetExceeded).size(), 30u);
}

}  // namespace
}  // namespace qv::cpu_models
