/*
 * Covers the plain device records: copying them, printing them as debug text and turning enum
 * values into names and back. The sample device supplies the data for copying and for most of the
 * debug texts. The name tests walk the enums by number, so they rely on values that run from 0
 * without gaps.
 */
#include "model/jtag_device.h"

#include "support/sample_device.h"

#include <gtest/gtest.h>

namespace qv::model {
namespace {

TEST(JtagDeviceRecords, CloneKeepsRunTimeFieldsAndEmptyAliasStaysPresent) {
    JtagDevice device = test::sample_device();
    device.sample_needs_review = true;
    // An empty alias is still an alias: display_name returns "" here, while pin 2 falls back to
    // its name.
    device.pins[0].custom_name = "";
    const JtagDevice copy = device;
    EXPECT_TRUE(copy.sample_needs_review);
    ASSERT_TRUE(copy.pins[0].custom_name.has_value());
    EXPECT_EQ(copy.pins[0].display_name(), "");
    EXPECT_EQ(copy.pins[2].display_name(), "VCC");
}

TEST(JtagDeviceRecords, DebugTextForms) {
    const JtagDevice device = test::sample_device();
    EXPECT_EQ(debug_text(device.sample_instruction),
              R"(Some(JtagInstruction { name: "SAMPLE", opcode: "0000000101", value: 5 }))");
    EXPECT_EQ(debug_text(device.idcode_patterns),
              R"([JtagIdcodePattern { value: "0x02D120DD", mask: "0x0FFFFFFF" }, )"
              R"(JtagIdcodePattern { value: "0x02D020DD", mask: "0xFFFFFFFF" }])");
    EXPECT_EQ(debug_text(device.pins[2].bsr_high_impedance),
              "Some(BsrHighImpedanceControl { control_cell: 7, disable_value: false, disabled_result: Pull1 })");
    EXPECT_EQ(debug_text(PinDirection::Gnd), "Gnd");
    EXPECT_EQ(debug_text(std::optional<std::uint32_t>{}), "None");
    EXPECT_EQ(debug_text(std::string_view("a\"b\\\n")), R"("a\"b\\\n")");
}

TEST(JtagDeviceRecords, NamesRoundTrip) {
    // The bound is the number of directions checked; a direction numbered 8 or higher would go
    // untested until it is raised.
    for (int i = 0; i < 8; ++i) {
        const auto direction = static_cast<PinDirection>(i);
        EXPECT_EQ(pin_direction_from_name(pin_direction_name(direction)), direction);
    }
    for (int i = 0; i < 6; ++i) {
        const auto result = static_cast<BsrDisabledResult>(i);
        EXPECT_EQ(disabled_result_from_name(disabled_result_name(result)), result);
    }
    // Name lookup is case sensitive, so a capitalized name gives no value, not a near match.
    EXPECT_FALSE(pin_direction_from_name("Input").has_value());
    EXPECT_FALSE(direction_is_signal(PinDirection::Nc));
    EXPECT_TRUE(direction_is_signal(PinDirection::Z));
}

}  // namespace
}  // namespace qv::model
