/*
 * Checks how pins and bus groups become the ordered rows of the waveform view. build_waveform_rows
 * stores indices into the pin and bus vectors, not copies, so its result is meaningful only with
 * those same vectors. bus_row_records and row_at then resolve these indices, with bus rows placed
 * before pin rows.
 */
#include "waveform/rows.h"

#include <gtest/gtest.h>

namespace qv::waveform {
namespace {

using model::PinDirection;

model::Pin pin(std::string name, PinDirection direction, std::uint32_t order = 0, bool visible = true) {
    model::Pin p;
    p.id = "id-" + name;
    p.name = name;
    p.number = "N" + name;
    p.direction = direction;
    p.display_order = order;
    p.visible = visible;
    return p;
}

// Members carry only a name, so they have to be resolved by name. The empty case is handled apart
// because size() − 1 would wrap around on an unsigned zero.
model::BusGroup bus(std::string name, std::vector<std::string> member_names, bool collapse) {
    model::BusGroup b;
    b.name = std::move(name);
    b.msb_index = static_cast<std::uint32_t>(member_names.empty() ? 0 : member_names.size() - 1);
    for (auto& m : member_names) b.pins.push_back({"", "", m});
    b.collapse_member_rows = collapse;
    return b;
}

TEST(WaveformRows, PinsBecomeRowsByKindVisibilityAndDisplayOrder) {
    const std::vector<model::Pin> pins = {
        pin("A", PinDirection::Input, 5),  pin("B", PinDirection::Power, 0), pin("C", PinDirection::Output, 1),
        pin("D", PinDirection::Gnd, 0),    pin("E", PinDirection::Clock, 1), pin("F", PinDirection::Z, 0),
        pin("G", PinDirection::Bidir, 0, false), pin("H", PinDirection::Nc, 0),
    };
    const WaveformRows rows = build_waveform_rows(pins, {});
    EXPECT_TRUE(rows.bus_rows.empty());
    // F has order 0, C and E share order 1, and A has 5. B, D and H are left out by kind, and G
    // because it is not visible.
    EXPECT_EQ(rows.pin_rows, (std::vector<std::size_t>{5, 2, 4, 0})) << "equal orders keep ascending pin index";
}

TEST(WaveformRows, BusRowsAndTheMembersTheyCollapse) {
    const std::vector<model::Pin> pins = {pin("D0", PinDirection::Input), pin("D1", PinDirection::Input),
                                          pin("S", PinDirection::Output), pin("X", PinDirection::Input)};
    const std::vector<model::BusGroup> buses = {
        bus("SINGLE", {"S"}, true),                   // one member: no row, hides nothing
        bus("DATA", {"D1", "missing", "d0"}, true),   // names match ignoring ASCII case
        bus("EMPTY", {}, true),
        bus("OPEN", {"X", "D0"}, false),
    };
    const WaveformRows rows = build_waveform_rows(pins, buses);
    EXPECT_EQ(rows.bus_rows, (std::vector<std::size_t>{1, 3}));
    // DATA hides D0 and D1. D0 stays hidden although OPEN, which does not collapse, lists it too;
    // S and X keep their rows.
    EXPECT_EQ(rows.pin_rows, (std::vector<std::size_t>{2, 3}));

    const auto records = bus_row_records(rows, pins, buses);
    ASSERT_EQ(records.size(), 2u);
    // The unresolved name keeps its place as an empty entry, so the other members keep their bit
    // positions and the label still spans three bits.
    EXPECT_EQ(records[0].members, (std::vector<std::optional<std::size_t>>{1, std::nullopt, 0}));
    EXPECT_EQ(bus_row_label(*records[0].bus), "DATA [2:0]");

    // Two bus rows occupy 0 and 1, so row 3 is entry 1 of pin_rows, which is pin 3. Row 4 is one
    // past the end.
    const auto second = row_at(rows, 3);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->is_bus);
    EXPECT_EQ(rows.pin_rows[second->index], 3u);
    EXPECT_FALSE(row_at(rows, 4));
}

}  // namespace
}  // namespace qv::waveform
