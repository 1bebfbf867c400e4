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
// Two captures on one time line: the first from 0 to 1000 us, the second, after the pause the
// line shows as 500 us, from 1500 to 2500 us; a sample every 100 us. "p" rises at 300, is high
// when the first capture ends and low when the second begins, then rises at 1800 and falls at
// 2100; "q" rises at 800.
struct TwoCaptures {
    std::vector<model::HistorySample> samples;
    std::vector<model::CaptureSegment> segments{{0, 1000, std::nullopt}, {1500, 2500, std::nullopt}};
};
inline TwoCaptures two_captures() {
    TwoCaptures out;
    const auto level = [](std::uint64_t t) {
        const char p = t < 300 ? '0' : t <= 1000 ? '1' : (t >= 1800 && t < 2100) ? '1' : '0';
        const char q = t < 800 ? '0' : '1';
        return std::string{p, q};
    };
    std::vector<std::uint64_t> times;
    for (std::uint64_t t = 0; t <= 1000; t += 100) times.push_back(t);
    for (std::uint64_t t = 1500; t <= 2500; t += 100) times.push_back(t);
    for (const std::uint64_t t : times) {
        model::HistorySample sample;
        sample.index = out.samples.size();
        sample.time_us = t;
        for (char c : level(t)) sample.levels.push_back(level_code(c));
        out.samples.push_back(std::move(sample));
    }
    return out;
}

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
