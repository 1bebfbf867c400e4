#pragma once
// Small captures written as text for the analysis tests: one row per sample, its time and
// one character per pin ('0', '1', 'z', 'x'); a row shorter than the pin list leaves the
// remaining pins without a level.

#include "model/history_sample.h"
#include "model/jtag_device.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::analysis::test {

inline std::vector<model::Pin> pins_named(std::initializer_list<std::string_view> names) {
    std::vector<model::Pin> pins;
    for (std::string_view name : names) {
        model::Pin pin;
        pin.name = std::string(name);
        pins.push_back(pin);
    }
    return pins;
}

inline std::uint8_t level_code(char c) {
    switch (c) {
        case '0': return model::kLevelLow;
        case '1': return model::kLevelHigh;
        case 'z': return model::kLevelZ;
        default: return model::kLevelUnknown;
    }
}

struct Row {
    std::uint64_t t_us;
    std::string_view levels;
    std::string_view drives = {};  // '0', '1', '2' or '3' per pin; empty: no driver data
};

inline std::vector<model::HistorySample> capture(std::initializer_list<Row> rows) {
    std::vector<model::HistorySample> samples;
    for (const Row& row : rows) {
        model::HistorySample sample;
        sample.index = samples.size();
        sample.time_us = row.t_us;
        for (char c : row.levels) sample.levels.push_back(level_code(c));
        for (char c : row.drives) sample.drives.push_back(static_cast<std::uint8_t>(c - '0'));
        samples.push_back(std::move(sample));
    }
    return samples;
}

// Samples every `step` microseconds from `t0`, one row of levels each.
inline std::vector<model::HistorySample> regular_capture(std::uint64_t t0, std::uint64_t step,
                                                         std::initializer_list<std::string_view> rows) {
    std::vector<model::HistorySample> samples;
    std::uint64_t t = t0;
    for (std::string_view levels : rows) {
        model::HistorySample sample;
        sample.index = samples.size();
        sample.time_us = t;
        for (char c : levels) sample.levels.push_back(level_code(c));
        samples.push_back(std::move(sample));
        t += step;
    }
    return samples;
}

inline nlohmann::json parsed(const std::string& text) { return nlohmann::json::parse(text); }

}  // namespace qv::analysis::test
