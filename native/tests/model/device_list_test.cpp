// Putting a read device into the device list: in place of the first with the same key, else last.
#include "model/device_list.h"

#include <gtest/gtest.h>

namespace qv::model {
namespace {

JtagDevice listed_device(std::string id, std::string name, std::string part = {}) {
    JtagDevice d;
    d.id = std::move(id);
    d.name = std::move(name);
    d.part_number = std::move(part);
    return d;
}

TEST(PutDevice, ReplacesTheFirstWithTheSameKeyOrAppends) {
    std::vector<JtagDevice> devices = {listed_device("a", "FPGA"), listed_device("b", "CPLD"), listed_device("c", "CPLD")};

    // By name: the first CPLD goes, the second stays.
    EXPECT_EQ(put_device(devices, listed_device("d", "CPLD", "new"), &JtagDevice::name), 1u);
    EXPECT_EQ(devices[1].id, "d");
    EXPECT_EQ(devices[2].id, "c");

    // By id the name does not matter: a new id is added at the end.
    EXPECT_EQ(put_device(devices, listed_device("e", "FPGA"), &JtagDevice::id), 3u);
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0].id, "a");

    EXPECT_EQ(put_device(devices, listed_device("a", "Other", "read again"), &JtagDevice::id), 0u);
    EXPECT_EQ(devices[0].name, "Other");
    EXPECT_EQ(devices[0].part_number, "read again");
    EXPECT_EQ(devices.size(), 4u);
}

}  // namespace
}  // namespace qv::model
