/*
 * Builds pins and devices from a few arguments with fixed values for the rest, and locates
 * recording fixtures on disk.
 */
#pragma once
// Small builders and file helpers shared by the recording tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/jtag_device.h"
#include "platform/process.h"
#include "support/test_files.h"

namespace qv::test {

// One argument fills two fields: make_pin("A1", "TCK") gives id and number "A1", name and port
// "TCK". The copies read the pin's own members, since the arguments have been moved from.
inline model::Pin make_pin(std::string id, std::string name, model::PinDirection direction = model::PinDirection::Input,
                    bool visible = true) {
    model::Pin pin;
    pin.id = std::move(id);
    pin.name = std::move(name);
    pin.number = pin.id;
    pin.port = pin.name;
    pin.direction = direction;
    pin.visible = visible;
    return pin;
}

inline model::JtagDevice make_device(std::vector<model::Pin> pins, std::string name = "DUT") {
    model::JtagDevice device;
    device.id = "dev-1";
    device.name = std::move(name);
    device.manufacturer = "Acme";
    device.part_number = "P1";
    device.ir_length = 4;
    // Position in the vector decides the display order, replacing any order the caller set on a
    // pin.
    for (std::size_t i = 0; i < pins.size(); ++i) pins[i].display_order = static_cast<std::uint32_t>(i);
    device.pins = std::move(pins);
    return device;
}

inline std::string fixture(const std::string& name) {
    return std::string(QV_TEST_FIXTURES) + "/recording/" + name;
}

}  // namespace qv::test
