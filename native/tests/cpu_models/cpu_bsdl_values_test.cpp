// Attribute values read strictly: literals, decimals, the SAMPLE opcode, the capture pattern and
// the IDCODE rule.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cpu_models/bsdl_attribute_values.h"
#include "cpu_models/sample_opcode.h"

namespace qv::cpu_models {
namespace {

using E = CpuBsdlError;

// The second argument caps the joined length, and the third is the error code handed back on
// refusal, so each caller gets its own attribute's error. An empty literal is fine as one piece,
// but a value that joins to nothing is refused.
TEST(CpuBsdlValues, LiteralsJoinedByAmpersands) {
    constexpr E kError = E::IdcodeRegisterInvalid;
    const auto joined = concat_bsdl_strings("\"ab\" &\n \"c;d\"&\"\"", 10, kError);
    ASSERT_TRUE(joined.ok());
    EXPECT_EQ(*joined, "abc;d");
    EXPECT_EQ(*concat_bsdl_strings("\"\" & \"x\"", 10, kError), "x");
    // Here the cap is 3. The last entry is well formed and fails on length alone, since abc and d
    // join to 4 characters. The others fail on an empty result, a missing or dangling ampersand, a
    // comma, an unclosed quote or text outside the quotes.
    for (const char* broken : {"\"\"", "\"a\" \"b\"", "\"a\", \"b\"", "\"a\" &", "\"a", "x \"a\"", "\"abc\" & \"d\""}) {
        SCOPED_TRACE(broken);
        const auto refused = concat_bsdl_strings(broken, 3, kError);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(), kError);
    }
}

TEST(CpuBsdlValues, DecimalsArePlainDigits) {
    // Blanks around the number are dropped and a leading zero does not switch to octal, so 08 is
    // 8.
    EXPECT_EQ(*parse_bsdl_decimal(" 08 ", E::InstructionLengthOutOfRange), 8u);
    // The largest 32-bit value still passes. The last refused entry below is one higher and must
    // not wrap to 0.
    EXPECT_EQ(*parse_bsdl_decimal("4294967295", E::InstructionLengthOutOfRange), 4294967295u);
    for (const char* broken : {"", "+8", "-8", "8.0", "0x8", "1 000", "4294967296"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(parse_bsdl_decimal(broken, E::BoundaryLengthOutOfRange).ok());
    }
}

struct OpcodeCase {
    const char* list;
    // Opcodes must have exactly this many digits: the five-digit 00001 is refused when this is 4.
    std::uint32_t ir_len;
    std::optional<E> error;  // nothing: accepted
    // Expected first byte of the opcode, which holds its lowest eight bits.
    std::uint8_t sample = 0;
};

TEST(CpuBsdlValues, SampleOpcodeFromTheInstructionList) {
    const OpcodeCase cases[] = {
        {"\"BYPASS (1111), SAMPLE (0001), PRELOAD (0001), EXTEST (0000)\"", 4, std::nullopt, 0x01},
        {"\"BYPASS (1111), SAMPLE (0001), PRELOAD (0001), EXTEST (0000), HIGHZ (000X)\"", 4, E::SampleOpcodeInvalid},
        {"\"SAMPLE (0001, 0010)\"", 4, E::SampleOpcodeInvalid},
        {"\"SAMPLE (0001), SAMPLE_PRELOAD (0010)\"", 4, E::SampleOpcodeInvalid},
        {"\"SAMPLE (0001), sample (0010)\"", 4, E::SampleOpcodeInvalid},
        {"\"EXTEST (0000), BYPASS (1111)\"", 4, E::MissingSampleInstruction},
        {"\"sample/preload (0110)\"", 4, std::nullopt, 0x06},
        {"\"SAMPLE-PRELOAD (1000000001)\"", 10, std::nullopt, 0x01},
        {"\"SAMPLE.PRELOAD (0001)\"", 4, E::SampleOpcodeInvalid},
        {"\"SAMPLE (00001)\"", 4, E::SampleOpcodeInvalid},
        {"\"SAMPLE (0001) BYPASS (1111)\"", 4, E::SampleOpcodeInvalid},
        {"\"SAMPLE (0001), PRELOAD (0001), USER (??01)\"", 4, E::SampleOpcodeInvalid},
        {"\"SAMPLE (0001), USER (??10)\"", 4, std::nullopt, 0x01},
        {"\"BAD__NAME (0000), SAMPLE (0001)\"", 4, E::SampleOpcodeInvalid},
    };
    for (const OpcodeCase& c : cases) {
        SCOPED_TRACE(c.list);
        const auto opcode = parse_sample_opcode(c.list, c.ir_len);
        if (c.error) {
            ASSERT_FALSE(opcode.ok());
            EXPECT_EQ(opcode.error(), *c.error);
            // A refused result holds no opcode, so the checks below must not run for it.
            continue;
        }
        ASSERT_TRUE(opcode.ok()) << message(opcode.error());
        // The bit count rounds up to whole bytes: 4 bits take (4 + 7) / 8 = 1 byte and 10 bits
        // take 2.
        ASSERT_EQ(opcode->size(), (c.ir_len + 7) / 8);
        // The rightmost digit is bit 0 and the low byte comes first, so 1000000001 gives 0x01 here
        // and leaves its leading 1 for the second byte.
        EXPECT_EQ(opcode->front(), c.sample);
        if (c.ir_len == 10) EXPECT_EQ(opcode->back(), 0x02);  // bit 9 in byte 1
    }
}

TEST(CpuBsdlValues, OpcodeCountIsBounded) {
    // Builds one SAMPLE opcode plus `others` BYPASS opcodes. The loop starts at 1 because the
    // literal already holds the first BYPASS opcode.
    auto list_of = [](std::size_t others) {
        std::string list = "\"SAMPLE (01), BYPASS (11";
        for (std::size_t i = 1; i < others; ++i) list += ", 11";
        return list + ")\"";
    };
    // With SAMPLE counted, this list holds exactly the maximum and passes; the next holds one more
    // and is refused.
    EXPECT_TRUE(parse_sample_opcode(list_of(kMaxInstructionOpcodes - 1), 2).ok());
    EXPECT_EQ(parse_sample_opcode(list_of(kMaxInstructionOpcodes), 2).error(), E::SampleOpcodeInvalid);
}

TEST(CpuBsdlValues, CapturePatternBits) {
    // The rightmost character is bit 0. X leaves its bit clear in both vectors, so 0XX01 has the
    // value 00001 (0x01) and the care mask 10011 (0x13).
    const auto capture = parse_instruction_capture("\"0XX01\"", 5);
    ASSERT_TRUE(capture.ok());
    ASSERT_TRUE(capture->has_value());
    EXPECT_EQ((*capture)->value_bits, CpuBitVector{0x01});
    EXPECT_EQ((*capture)->care_bits, CpuBitVector{0x13});
    // A missing attribute is not an error: the result succeeds and holds an empty optional.
    EXPECT_FALSE(parse_instruction_capture(std::nullopt, 5)->has_value());
    // One character short, one too many, a ? where only X may stand, and two literals with no
    // ampersand between them.
    for (const char* broken : {"\"0XX0\"", "\"0XX011\"", "\"0X?01\"", "\"0XX01\" \"1\""}) {
        SCOPED_TRACE(broken);
        EXPECT_EQ(parse_instruction_capture(broken, 5).error(), E::InstructionCaptureInvalid);
    }
}

TEST(CpuBsdlValues, IdcodeRuleKinds) {
    // 4 + 16 + 11 + 1 characters spelling 0xX6434041.
    const std::string one = R"("XXXX" & "0110010000110100" & "00000100000" & "1")";
    const auto single = parse_idcode_rule(one);
    ASSERT_TRUE(single.ok());
    EXPECT_EQ(single->kind, CpuIdcodeRuleKind::SingleTap);
    // The four X characters clear the top four mask bits and read as 0 in the value, giving
    // 0x06434041 with mask 0x0FFFFFFF.
    EXPECT_EQ(single->entries, (std::vector<CpuIdcodePattern>{{0x06434041, 0x0FFFFFFF}}));

    const std::string a = "0000000000000000000000000000001X";
    const std::string first = "00010000000000000000000000000001";
    const std::string second = "x0100000000000000000000000000011";
    // The comma sits inside the first literal, so it only separates the alternatives once the
    // pieces are joined. The lower-case x in the second pattern clears bit 31 of its mask, giving
    // 0x7FFFFFFF.
    const auto alternatives = parse_idcode_rule("\"" + first + ",\" & \"" + second + "\"");
    ASSERT_TRUE(alternatives.ok());
    EXPECT_EQ(alternatives->kind, CpuIdcodeRuleKind::SingleTap);
    EXPECT_EQ(alternatives->entries,
              (std::vector<CpuIdcodePattern>{{0x10000001, 0xFFFFFFFF}, {0x20000003, 0x7FFFFFFF}}));
    // The same two patterns without the comma join to 64 characters, which reads as a chain of two
    // codes and not as a choice. The entries keep their written order.
    const auto chain = parse_idcode_rule("\"" + first + "\" & \"" + second + "\"");
    ASSERT_TRUE(chain.ok());
    EXPECT_EQ(chain->kind, CpuIdcodeRuleKind::Composite);
    EXPECT_EQ(chain->entries, alternatives->entries);

    std::string sixty_five = first;
    // Starts at 1 because the string already holds one pattern, so 65 stand in the list at the
    // end.
    for (int i = 1; i < 65; ++i) sixty_five += "," + first;
    const std::string broken[] = {
        "\"" + first.substr(0, 31) + "0\"",           // ends in 0
        "\"" + a + "\"",                              // ends in X
        "\"" + first + ",\"",                         // trailing comma
        "\"" + first.substr(1) + "\"",                // 31 characters
        "\"" + first + "1\"",                         // 33 characters
        "\"" + first + ", " + second + "\"",          // blank beside a comma
        "\"" + sixty_five + "\"",                     // 65 alternatives
    };
    for (const std::string& value : broken) {
        SCOPED_TRACE(value.substr(0, 80));
        EXPECT_EQ(parse_idcode_rule(value).error(), E::IdcodeRegisterInvalid);
    }
}

}  // namespace
}  // namespace qv::cpu_models
