/*
 * Buses are matched to devices by id, or by name when the bus has no id, and both comparisons are
 * exact. The tests check single pairs first, then the per-device lists and the lookup of the
 * owning device built on the same rule.
 */
#include "model/bus_device.h"

#include <gtest/gtest.h>

namespace qv::model {
namespace {

JtagDevice device(std::string id, std::string name) {
    JtagDevice d;
    d.id = std::move(id);
    d.name = std::move(name);
    return d;
}

BusGroup bus(std::string device_id, std::string device_name, std::string name) {
    BusGroup b;
    b.device_id = std::move(device_id);
    b.device_name = std::move(device_name);
    b.name = std::move(name);
    return b;
}

// A non-empty id settles the match alone, so a wrong name does no harm and a right name does not
// help. With both keys empty nothing matches.
TEST(BusDevice, ABusBelongsByIdElseByNameExactly) {
    const JtagDevice fpga = device("dev-a", "FPGA");
    struct Case {
        BusGroup bus;
        bool belongs;
    } cases[] = {
        {bus("dev-a", "", "id"), true},
        {bus("dev-a", "CPLD", "id wins over a wrong name"), true},
        {bus("dev-b", "FPGA", "another id never tries the name"), false},
        {bus("", "FPGA", "name without id"), true},
        {bus("", "fpga", "name compared exactly"), false},
        {bus("DEV-A", "", "id compared exactly"), false},
        {bus("", "", "no keys"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(bus_belongs_to(c.bus, fpga), c.belongs) << c.bus.name;
}

// The waveform of a device shows its own Buses only, in list order.
TEST(BusDevice, EachDeviceGetsItsOwnBusesInOrder) {
    // Two devices share the name CPLD, so N1, which has only a name, fits both of them; the owner
    // lookup returns the lower index, 1.
    const std::vector<JtagDevice> devices = {device("dev-a", "FPGA"), device("dev-b", "CPLD"), device("", "CPLD")};
    const std::vector<BusGroup> buses = {bus("dev-b", "", "B1"), bus("dev-a", "", "A1"), bus("", "CPLD", "N1"),
                                         bus("dev-a", "", "A2")};
    const auto names = [](const std::vector<BusGroup>& list) {
        std::vector<std::string> out;
        for (const auto& b : list) out.push_back(b.name);
        return out;
    };
    EXPECT_EQ(names(buses_of_device(buses, devices[0])), (std::vector<std::string>{"A1", "A2"}));
    EXPECT_EQ(names(buses_of_device(buses, devices[1])), (std::vector<std::string>{"B1", "N1"}));
    EXPECT_EQ(owning_device_index(devices, buses[2]), 1u);  // the first device of that name
    // An unknown id gives no owner rather than a default index.
    EXPECT_EQ(owning_device_index(devices, bus("dev-x", "", "X")), std::nullopt);
}

}  // namespace
}  // namespace qv::model
