/*
 * Builds the generated benchmark device and checks it in two steps: first the fields of the device
 * itself, then a selection of pins by index. A pin's texts, direction and cell all derive from its
 * index, so a few well chosen indexes cover the pattern. Both tests build their own device and
 * share no state.
 */
#include "model/performance_fixture.h"

#include <gtest/gtest.h>

namespace qv::model {
namespace {

TEST(PerformanceFixture, IdentityAndInstructions) {
    const JtagDevice device = build_performance_fixture();
    EXPECT_EQ(device.id, "native-performance-fixture");
    EXPECT_EQ(device.name, "UI Performance Benchmark (100k x 32)");
    EXPECT_EQ(device.manufacturer, "Quellmar");
    EXPECT_EQ(device.part_number, "NATIVE-PERF-32");
    EXPECT_EQ(device.ir_length, 8u);
    EXPECT_EQ(device.bsr_length, 32u);
    EXPECT_FALSE(device.idcode.has_value());
    EXPECT_FALSE(device.idcode_mask.has_value());
    EXPECT_TRUE(device.idcode_patterns.empty());
    // The opcode has eight digits, matching the instruction register length of 8, and reads as
    // binary 1.
    EXPECT_EQ(device.sample_instruction, (JtagInstruction{"SAMPLE", "00000001", 1}));
    EXPECT_FALSE(device.idcode_instruction.has_value());
    EXPECT_FALSE(device.sample_needs_review);
    EXPECT_EQ(device.pins.size(), 32u);
}

TEST(PerformanceFixture, PinsFollowTheirIndex) {
    const JtagDevice device = build_performance_fixture();
    // The indexes sit where the pattern turns: 9 needs a padded name, and 15 to 16 moves the port
    // from PA15 to PB0. Directions repeat every four pins, so 30 leaves remainder 2 and is Bidir.
    struct Case {
        std::uint32_t n;
        const char* id;
        const char* name;
        const char* number;
        const char* port;
        PinDirection direction;
    } cases[] = {
        {0, "demo-pin-0", "PERF_LANE_00", "0", "PA0", PinDirection::Input},
        {9, "demo-pin-9", "PERF_LANE_09", "9", "PA9", PinDirection::Output},
        {15, "demo-pin-15", "PERF_LANE_15", "15", "PA15", PinDirection::Clock},
        {16, "demo-pin-16", "PERF_LANE_16", "16", "PB0", PinDirection::Input},
        {17, "demo-pin-17", "PERF_LANE_17", "17", "PB1", PinDirection::Output},
        {30, "demo-pin-30", "PERF_LANE_30", "30", "PB14", PinDirection::Bidir},
        {31, "demo-pin-31", "PERF_LANE_31", "31", "PB15", PinDirection::Clock},
    };
    for (const auto& c : cases) {
        // Stops the test before a short pin list is indexed past its end.
        ASSERT_LT(c.n, device.pins.size());
        const Pin& pin = device.pins[c.n];
        EXPECT_EQ(pin.id, c.id);
        EXPECT_EQ(pin.name, c.name);
        EXPECT_EQ(pin.number, c.number);
        EXPECT_EQ(pin.port, c.port);
        EXPECT_EQ(pin.direction, c.direction) << c.name;
        EXPECT_EQ(pin.value, LogicState::Low) << c.name;
        EXPECT_EQ(pin.bsr_cell, c.n);
        EXPECT_EQ(pin.bsr_function, "observe_only");
        EXPECT_EQ(pin.display_order, c.n);
        EXPECT_TRUE(pin.visible);
        // These are optionals, so a single one that holds a value, even zero or empty text, makes
        // the whole expression true.
        EXPECT_FALSE(pin.custom_name || pin.bsr_output_cell || pin.bsr_high_impedance || pin.drive) << c.name;
    }
}

}  // namespace
}  // namespace qv::model
