/*
 * Resolves saved buses against loaded devices and checks which are accepted, which rule rejects
 * the others and how the rejections are reported. A BusResolutionContext carries the state: for
 * each device it records the pins and names already taken by accepted buses. The order of calls on
 * one context therefore matters, and tests of a single bus start with a new one. The rejection
 * reasons finally feed the text of one combined warning.
 */
#include "model/saved_bus_resolution.h"

#include <gtest/gtest.h>

#include <limits>

namespace qv::model {
namespace {

// Pin i gets id "pi", name "IOi" and number "Ai", so pin 3 can be reached as p3, IO3 or A3.
JtagDevice device(std::string id, std::string name, int pin_count) {
    JtagDevice d;
    d.id = std::move(id);
    d.name = std::move(name);
    for (int i = 0; i < pin_count; ++i) {
        Pin p;
        p.id = "p" + std::to_string(i);
        p.name = "IO" + std::to_string(i);
        p.number = "A" + std::to_string(i);
        d.pins.push_back(p);
    }
    return d;
}

// Members are referenced by id alone, with number and name left blank. An index past the device's
// last pin, such as 99, gives a reference that finds nothing.
BusGroup bus(std::string device_id, std::string name, std::vector<int> members, std::int32_t msb, std::int32_t lsb) {
    BusGroup b;
    b.device_id = std::move(device_id);
    b.name = std::move(name);
    b.msb_index = msb;
    b.lsb_index = lsb;
    for (int m : members) b.pins.push_back({"p" + std::to_string(m), "", ""});
    return b;
}

BusResolutionContext two_devices() { return BusResolutionContext({device("dev-a", "FPGA", 8), device("dev-b", "CPLD", 8)}); }

TEST(SavedBusResolution, EachBusOnItsOwn) {
    // The range from max32 down to min32 spans 2^32 positions, which would wrap to 0 in 32-bit
    // arithmetic; the width has to be computed in a wider type.
    constexpr auto min32 = std::numeric_limits<std::int32_t>::min();
    constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
    auto by_name_only = bus("", "B", {0, 1}, 1, 0);
    by_name_only.device_name = "FPGA";
    auto name_wrong_case = by_name_only;
    name_wrong_case.device_name = "fpga";
    // The name would match a device, but a nonblank id that is unknown ends the search.
    auto id_wins_over_name = bus("nope", "B", {0, 1}, 1, 0);
    id_wins_over_name.device_name = "FPGA";
    auto by_number = bus("dev-a", "B", {}, 1, 0);
    by_number.pins = {{"", "a1", ""}, {"", "", "io2"}};
    // Both references lead to pin 3, one by id and one by number, so duplicates must be detected
    // on resolved pins and not on the reference texts.
    auto same_pin_twice = bus("dev-a", "B", {}, 1, 0);
    same_pin_twice.pins = {{"p3", "", ""}, {"", "A3", ""}};
    auto unknown_member = bus("dev-a", "B", {0, 99}, 1, 0);

    struct Case {
        const char* what;
        BusGroup bus;
        bool accepted;
    } cases[] = {
        {"3 down to 0", bus("dev-a", "D", {0, 1, 2, 3}, 3, 0), true},
        {"0 up to 3", bus("dev-a", "D", {0, 1, 2, 3}, 0, 3), true},
        {"-2 up to 1", bus("dev-a", "D", {0, 1, 2, 3}, -2, 1), true},
        {"range wider than members", bus("dev-a", "D", {0, 1, 2, 3}, 7, 0), false},
        {"full i32 range does not wrap", bus("dev-a", "D", {0, 1}, max32, min32), false},
        {"one member", bus("dev-a", "D", {0}, 0, 0), false},
        {"blank name", bus("dev-a", " \t\u00a0", {0, 1}, 1, 0), false},
        {"device by name", by_name_only, true},
        {"device name compared exactly", name_wrong_case, false},
        {"unknown id never tries the name", id_wins_over_name, false},
        {"no device keys", bus("", "B", {0, 1}, 1, 0), false},
        {"members by number and name", by_number, true},
        {"one pin named twice", same_pin_twice, false},
        {"a member that is not there", unknown_member, false},
    };
    for (const auto& c : cases) {
        // An accepted bus holds its pins and name, so a shared context would make later cases fail
        // for the wrong reason. Width counts both ends: -2 up to 1 gives 1 - (-2) + 1 = 4, which
        // fits four members.
        auto context = two_devices();
        EXPECT_EQ(resolve_saved_bus(context, c.bus), c.accepted) << c.what;
    }
}

TEST(SavedBusResolution, EarlierBusesWinPerDeviceAndRejectionsHoldNothing) {
    auto context = two_devices();
    EXPECT_TRUE(resolve_saved_bus(context, bus("dev-a", "DATA", {0, 1}, 1, 0)));
    // Trimming and folding turn " data " into the key "data", already held by DATA on this device;
    // its pins 2 and 3 are free, so the name alone rejects it.
    EXPECT_FALSE(resolve_saved_bus(context, bus("dev-a", " data ", {2, 3}, 1, 0)));  // same name ignoring case
    EXPECT_TRUE(resolve_saved_bus(context, bus("dev-b", "data", {0, 1}, 1, 0)));      // another device
    EXPECT_FALSE(resolve_saved_bus(context, bus("dev-a", "ADDR", {1, 2}, 1, 0)));      // pin 1 is held
    // The rejected ADDR left pin 2 and its name free.
    EXPECT_TRUE(resolve_saved_bus(context, bus("dev-a", "ADDR", {2, 3}, 1, 0)));
    // Index 0 is dev-a, following the order of the device list. Names are stored as folded keys,
    // not as the user wrote them.
    EXPECT_EQ(context.held_pins[0], (std::set<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(context.names[0], (std::set<std::string>{"addr", "data"}));
}

TEST(SavedBusResolution, NameKeyTrimsAndFoldsOnlyAsciiLetters) {
    // U+3000 is the ideographic space, so trimming covers Unicode spaces although folding stops at
    // ASCII.
    EXPECT_EQ(bus_name_key("  Data\u3000"), "data");
    EXPECT_EQ(bus_name_key("ÄBC"), "Äbc");
}

TEST(SavedBusResolution, SaysWhichRuleDroppedABus) {
    auto context = two_devices();
    // The result is empty when the bus is accepted. This first bus takes pins 0 and 1 and the name
    // "data" for the cases below.
    ASSERT_FALSE(resolve_saved_bus_why(context, bus("dev-a", "DATA", {0, 1}, 1, 0)));
    // Each bus breaks just one rule, so the expected reason doesn't depend on the order in which
    // the rules are checked.
    struct Case {
        BusGroup bus;
        BusRejection why;
    } cases[] = {
        {bus("dev-a", "  ", {2, 3}, 1, 0), BusRejection::EmptyName},
        {bus("dev-a", "B", {2}, 0, 0), BusRejection::TooFewPins},
        {bus("dev-a", "B", {2, 3}, 7, 0), BusRejection::WidthMismatch},
        {bus("dev-x", "B", {2, 3}, 1, 0), BusRejection::NoDevice},
        {bus("dev-a", "B", {2, 99}, 1, 0), BusRejection::MissingPin},
        {bus("dev-a", "B", {1, 2}, 1, 0), BusRejection::PinTaken},
        {bus("dev-a", "data", {2, 3}, 1, 0), BusRejection::NameTaken},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolve_saved_bus_why(context, c.bus), c.why) << c.bus.name;
        EXPECT_FALSE(resolve_saved_bus(context, c.bus)) << c.bus.name;
    }
    // None of the rejections took a pin or a name.
    EXPECT_EQ(context.held_pins[0], (std::set<std::size_t>{0, 1}));
}

TEST(SavedBusResolution, OneWarningNamesEveryDroppedBusAndWhy) {
    EXPECT_EQ(dropped_buses_warning({}), std::nullopt);
    // One entry gives the singular "Bus", two give "Buses". Names are quoted as saved, including
    // the leading space.
    const RejectedBus one[] = {{"ADDR", BusRejection::NoDevice}};
    EXPECT_EQ(dropped_buses_warning(one), "Dropped 1 saved Bus of the workspace: \"ADDR\" (its device is not loaded).");
    const RejectedBus two[] = {{" data", BusRejection::NameTaken}, {"CTRL", BusRejection::MissingPin}};
    EXPECT_EQ(dropped_buses_warning(two),
              "Dropped 2 saved Buses of the workspace: \" data\" (an earlier Bus of its device has the same name); "
              "\"CTRL\" (a member pin is not on its device).");
}

}  // namespace
}  // namespace qv::model
