/*
 * Supplies a ten-output device and capture rows for tests, with the device's pins and the rows'
 * levels in the same order. The counter rows follow a fixed table of bits, one entry for each pin,
 * so a change to the pin order or count must be matched in that table. Tests that need odd times
 * or levels build their rows one at a time instead.
 */
#pragma once
// Devices and sample rows for the proof-check and evidence tests.

#include "model/history_sample.h"
#include "model/jtag_device.h"

#include <string>
#include <vector>

namespace qv::analysis::testing_fixture {

inline model::Pin pin(std::string id, std::string name, std::string number,
                      model::PinDirection direction = model::PinDirection::Output, bool visible = true) {
    model::Pin p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.number = std::move(number);
    p.direction = direction;
    p.visible = visible;
    return p;
}

// The LED-counter fixture design: LEDR[0..9], counter bits 0..5 then 0..3.
inline model::JtagDevice led_fixture() {
    model::JtagDevice d;
    // The pattern check chooses its bit table by this id: under another id the same rows no longer
    // fit.
    d.id = "de1-rtl-ledr-fixture";
    d.part_number = "5CSEMA5F31C6";
    d.name = "DE1 LEDR";
    const char* numbers[] = {"V16", "W16", "V17", "V18", "W17", "W19", "Y19", "W20", "W21", "Y21"};
    for (int i = 0; i < 10; ++i)
        d.pins.push_back(pin("p" + std::to_string(i), "LEDR[" + std::to_string(i) + "]", numbers[i]));
    return d;
}

// `count` rows `step_us` apart whose LEDR levels follow the fixture's counter exactly.
inline std::vector<model::HistorySample> led_counter_rows(std::uint64_t count, std::uint64_t step_us = 1000) {
    const int bits[] = {0, 1, 2, 3, 4, 5, 0, 1, 2, 3};
    std::vector<model::HistorySample> rows;
    for (std::uint64_t k = 0; k < count; ++k) {
        model::HistorySample row;
        row.index = k;
        row.time_us = k * step_us;
        // Row 5 is binary 101, so its levels are 1,0,1,0,0,0 for bits 0 to 5 and 1,0,1,0 for the
        // repeated bits 0 to 3.
        for (int b : bits) row.levels.push_back(static_cast<std::uint8_t>((k >> b) & 1U));
        rows.push_back(std::move(row));
    }
    return rows;
}

inline model::HistorySample row_at(std::uint64_t time_us, std::vector<std::uint8_t> levels) {
    model::HistorySample row;
    row.time_us = time_us;
    row.levels = model::to_pin_codes(levels);
    return row;
}

}  // namespace qv::analysis::testing_fixture
