// The typed address and the read range in front of every MCU memory read.
#include "debug/mcu_address.h"

#include <gtest/gtest.h>

using qv::debug::check_mcu_read_range;
using qv::debug::parse_mcu_address;

TEST(McuAddress, ParsesDecimalAndHexWithBlanksUnderscoresAndOnePlus) {
    struct Case {
        const char* text;
        std::uint64_t value;
    };
    // An underscore may split the digits and one plus may stand on either side of the 0x prefix.
    // Trimming covers Unicode blanks too: the no-break space U+00A0 and the ideographic space
    // U+3000. The top value is 2^64 - 1 in both notations.
    const Case cases[] = {
        {"  0x2000_0000 ", 0x20000000}, {"536870912", 536870912}, {"+16", 16}, {"0X1f", 31},
        {"0x+10", 16},                  {"\u00a00x8\u3000", 8},   {"0xFFFFFFFFFFFFFFFF", UINT64_MAX},
        {"18446744073709551615", UINT64_MAX},
    };
    for (const auto& c : cases) {
        auto parsed = parse_mcu_address(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.value) << c.text;
    }
}

TEST(McuAddress, RefusesWhatIsNotAnAddressShowingTheTrimmedText) {
    struct Case {
        const char* text;
        const char* shown;
    };
    // Blanks inside the number are refused although underscores are not. The two long entries are
    // both 2^64, one past the largest value. The error keeps the underscores as typed and loses
    // only the outer blanks.
    const Case cases[] = {
        {"0x", "0x"},   {"", ""},         {"  -4 ", "-4"},     {"0x-4", "0x-4"},
        {"12ab", "12ab"}, {"0x1_0000_0000_0000_0000", "0x1_0000_0000_0000_0000"},
        {"18446744073709551616", "18446744073709551616"}, {"++1", "++1"}, {"0x 10", "0x 10"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_mcu_address(c.text);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.error(), c.shown);
    }
}

TEST(McuAddress, RangeChecksAlignmentThenCountThenTheAddressSpace) {
    struct Case {
        std::uint64_t address, count;
        std::optional<std::string> refusal;
    };
    const std::string past = "The range goes past the 32-bit address space.";
    const std::string count = "Read 1 to 256 words at a time.";
    // The row with address 3 and count 0 breaks two rules and must report alignment, which fixes
    // the order of the checks. Words are 4 bytes: 0xFFFFFC00 plus 256 * 4 ends exactly at 2^32 and
    // passes, while a start 4 higher does not. In the last row address plus 4 wraps to 0 in 64
    // bits, so a plain sum would let it through.
    const Case cases[] = {
        {0x20000002, 4, "Address 0x20000002 is not word aligned."},
        {3, 0, "Address 0x00000003 is not word aligned."},
        {6, 1, "Address 0x00000006 is not word aligned."},
        {0x1234567891, 1, "Address 0x1234567891 is not word aligned."},
        {0x20000000, 0, count},
        {0x20000000, 257, count},
        {0x20000000, 256, std::nullopt},
        {0x20000000, 1, std::nullopt},
        {0xFFFFFFFC, 1, std::nullopt},
        {0xFFFFFFFC, 2, past},
        {0xFFFFFC00, 256, std::nullopt},
        {0xFFFFFC04, 256, past},
        {0x100000000, 1, past},
        {0xFFFFFFFFFFFFFFFC, 1, past},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_mcu_read_range(c.address, c.count), c.refusal) << std::hex << c.address << " x " << std::dec << c.count;
    }
}
