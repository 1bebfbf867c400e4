/*
 * Builds a fixed device whose pins all derive from their index, so each call gives an equal
 * device.
 */
#include "model/performance_fixture.h"

#include <array>
#include <cstdio>
#include <string>

namespace qv::model {
namespace {

constexpr std::array<PinDirection, 4> kDirectionCycle = {PinDirection::Input, PinDirection::Output, PinDirection::Bidir,
                                                         PinDirection::Clock};

Pin fixture_pin(std::uint32_t n) {
    char name[16];
    // The ten-character prefix, up to five digits and the terminating null fit the 16 bytes
    // exactly.
    std::snprintf(name, sizeof name, "PERF_LANE_%02u", static_cast<unsigned>(n));
    Pin pin;
    pin.id = "demo-pin-" + std::to_string(n);
    pin.name = name;
    pin.number = std::to_string(n);
    // Pin 17 gets port PB1 (17 % 16 = 1) and, on the next line, direction Output (17 % 4 = 1).
    pin.port = std::string(n < 16 ? "PA" : "PB") + std::to_string(n % 16);
    pin.direction = kDirectionCycle[n % kDirectionCycle.size()];
    pin.value = LogicState::Low;
    pin.bsr_cell = n;
    pin.bsr_function = "observe_only";
    pin.visible = true;
    pin.display_order = n;
    return pin;
}

}  // namespace

JtagDevice build_performance_fixture() {
    JtagDevice device;
    device.id = "native-performance-fixture";
    device.name = "UI Performance Benchmark (100k x 32)";
    device.manufacturer = "Quellmar";
    device.part_number = "NATIVE-PERF-32";
    device.ir_length = 8;
    // Cells are numbered by pin from 0, so taking the length from the pin count keeps every
    // bsr_cell below bsr_length.
    device.bsr_length = static_cast<std::uint32_t>(kPerformanceFixturePins);
    // The opcode has ir_length digits and spells the same number as the value, 1; change them
    // together.
    device.sample_instruction = JtagInstruction{"SAMPLE", "00000001", 1};
    device.pins.reserve(kPerformanceFixturePins);
    for (std::uint32_t n = 0; n < kPerformanceFixturePins; ++n) device.pins.push_back(fixture_pin(n));
    return device;
}

}  // namespace qv::model
