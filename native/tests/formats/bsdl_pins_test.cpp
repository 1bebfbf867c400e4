/*
 * Checks how BSDL port names turn into pins: names are normalised, a first direction is guessed
 * from the port name alone, and the modes of the port clause then adjust it. Pin lists are built
 * through add_bsdl_pin, which appends to the vector it is given, and passed to
 * apply_port_directions, which edits them in place. Entries and pins meet by base name, the part
 * before an index.
 */
#include "formats/bsdl/bsdl_pins.h"

#include <gtest/gtest.h>

namespace qv::bsdl {
namespace {

TEST(BsdlPinNames, NormalisationAndBaseNames) {
    // The PIN_ prefix is matched in capitals before the name is upper-cased, so PIN_b2 gives B2
    // while pin_b2 keeps its prefix and becomes PIN_B2. A repeated prefix is stripped again.
    const std::pair<const char*, const char*> normalized[] = {
        {" \"PIN_b2\" ", "B2"}, {"pin_b2", "PIN_B2"}, {"PIN_", ""}, {"PIN_PIN_", ""}, {"PIN_PIN_A1", "A1"},
        {"\xC2\xA0x1\xE3\x80\x80", "X1"},  // Unicode blanks trimmed
    };
    for (const auto& [in, out] : normalized) EXPECT_EQ(formats::bsdl::normalize_bsdl_pin_name(in), out) << in;
    const std::pair<const char*, const char*> bases[] = {
        {"ADDR[12]", "ADDR"}, {"addr(12)", "ADDR"}, {"(X)", ""}, {"PIN_Q[7]", "Q"}, {"data", "DATA"}};
    for (const auto& [in, out] : bases) EXPECT_EQ(formats::bsdl::port_base_name(in), out) << in;
}

TEST(BsdlPinNames, PortNameClassification) {
    // Supply names win over clock names: VCC_CLK is Power and GNDCLK is Gnd. TRST must match as a
    // whole name, so TRST_N falls through to Bidir.
    const std::pair<const char*, model::PinDirection> cases[] = {
        {"VCC_CLK", model::PinDirection::Power}, {"vddio", model::PinDirection::Power}, {"GNDCLK", model::PinDirection::Gnd},
        {"VSSA", model::PinDirection::Gnd},      {"CLK_IN", model::PinDirection::Clock}, {"tck", model::PinDirection::Clock},
        {"TDI", model::PinDirection::Input},     {"TMS", model::PinDirection::Input},   {"TRST", model::PinDirection::Input},
        {"TRST_N", model::PinDirection::Bidir},  {"TDO", model::PinDirection::Output},  {"IO1", model::PinDirection::Bidir},
    };
    for (const auto& [port, direction] : cases) {
        std::vector<model::Pin> pins;
        formats::bsdl::add_bsdl_pin(pins, "U1", port, " 7 ");
        ASSERT_EQ(pins.size(), 1u);
        EXPECT_EQ(pins[0].direction, direction) << port;
        EXPECT_EQ(pins[0].visible, direction != model::PinDirection::Power && direction != model::PinDirection::Gnd) << port;
        EXPECT_EQ(pins[0].number, "7");
        EXPECT_EQ(pins[0].name, port);
        EXPECT_EQ(pins[0].port, port);
    }
}

TEST(BsdlPinNames, IdsAndOrderCountFromTheListLength) {
    std::vector<model::Pin> pins;
    // The index is the list length before the append, so the fourth pin gets 3. Removing pins
    // between calls could therefore repeat an id.
    for (const char* port : {"A", "B", "C", "D"}) formats::bsdl::add_bsdl_pin(pins, "U1", port, "");
    EXPECT_EQ(pins[3].id, "pin-U1-3");
    EXPECT_EQ(pins[3].display_order, 3u);
    EXPECT_EQ(pins[3].number, "");
}

std::vector<model::Pin> pins_for(std::initializer_list<const char*> ports) {
    std::vector<model::Pin> pins;
    for (const char* port : ports) formats::bsdl::add_bsdl_pin(pins, "U1", port, "1");
    return pins;
}

TEST(BsdlPortDirections, ModesReachEveryElementOfAPort) {
    std::vector<model::Pin> pins = pins_for({"TCK", "CLK_IN", "RESET", "VCCINT", "D(0)", "D[1]", "D", "OTHER", "Y"});
    // "(X)" has an empty base name and must reach no pin. It follows D, so if an empty name
    // matched everything, the D pins would end as Bidir.
    const std::vector<formats::bsdl::BsdlPortEntry> entries = {
        {"TCK", "in"},      {"CLK_IN", "IN"},  {" RESET", "in"}, {"VCCINT", "linkage"},
        {"\n\t D ", "out"}, {"(X)", "inout"},  {"Y", "buffer"},  {"Y", "inout"},
    };
    formats::bsdl::apply_port_directions(entries, pins);
    // An input mode does not demote a clock guessed from the name, and linkage leaves a supply pin
    // as it was.
    EXPECT_EQ(pins[0].direction, model::PinDirection::Clock);
    EXPECT_EQ(pins[1].direction, model::PinDirection::Clock);
    EXPECT_EQ(pins[2].direction, model::PinDirection::Input);
    EXPECT_EQ(pins[3].direction, model::PinDirection::Power);
    EXPECT_FALSE(pins[3].visible);
    for (int i : {4, 5, 6}) EXPECT_EQ(pins[i].direction, model::PinDirection::Output) << i;
    EXPECT_EQ(pins[7].direction, model::PinDirection::Bidir);  // no entry reaches it
    EXPECT_EQ(pins[8].direction, model::PinDirection::Bidir);  // the later entry wins

    // Unlike linkage, inout overrides the supply guess and makes the pin visible again.
    std::vector<model::Pin> power = pins_for({"VCCINT"});
    const std::vector<formats::bsdl::BsdlPortEntry> inout = {{"VCCINT", "inout"}};
    formats::bsdl::apply_port_directions(inout, power);
    EXPECT_EQ(power[0].direction, model::PinDirection::Bidir);
    EXPECT_TRUE(power[0].visible);

    std::vector<model::Pin> untouched = pins_for({"TDO", "GND"});
    const std::vector<model::Pin> before = untouched;
    formats::bsdl::apply_port_directions({}, untouched);
    EXPECT_EQ(untouched, before);
}

}  // namespace
}  // namespace qv::bsdl
