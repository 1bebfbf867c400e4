// The deterministic-counter match: each lane watches one bit of a binary counter that advances
// by one per sample; the best phase is found on a bounded window, then checked on every row.
#include "analysis/validation/proof_checks.h"

#include <algorithm>
#include <array>

namespace qv::analysis::validation {

namespace {

// Lanes past the sixteenth are neither matched nor counted in the result.
constexpr std::size_t kMaxPatternLanes = 16;
// Bounds the cost of the search: the highest bit has 128 phases, so one lane needs at most 128 ×
// 4096 = 524,288 level comparisons, however long the capture is.
constexpr std::size_t kPhaseSearchRows = 4096;
constexpr std::uint8_t kMaxCounterBit = 6;

struct FixturePin {
    std::string_view name;
    std::string_view number;
};
constexpr std::array<FixturePin, 10> kLedFixturePins{{{"LEDR[0]", "V16"},
                                                      {"LEDR[1]", "W16"},
                                                      {"LEDR[2]", "V17"},
                                                      {"LEDR[3]", "V18"},
                                                      {"LEDR[4]", "W17"},
                                                      {"LEDR[5]", "W19"},
                                                      {"LEDR[6]", "Y19"},
                                                      {"LEDR[7]", "W20"},
                                                      {"LEDR[8]", "W21"},
                                                      {"LEDR[9]", "Y21"}}};
// Entry i is the counter bit shown by fixture pin i. Pins 6 to 9 repeat bits 0 to 3, so this
// differs from the default of one bit per lane position.
constexpr std::array<std::uint8_t, 10> kLedFixtureBits{0, 1, 2, 3, 4, 5, 0, 1, 2, 3};

// Row k is compared with the given bit of k + phase. For bit 1 and phase 1 the first four rows
// should read 0, 1, 1, 0. A level that is neither low nor high counts as a mismatch.
std::uint64_t mismatches(std::span<const model::HistorySample> rows, std::size_t row_count, std::size_t pin_index,
                         unsigned bit, std::uint64_t phase) {
    std::uint64_t count = 0;
    for (std::size_t k = 0; k < row_count; ++k) {
        const std::uint8_t level = lane_level(rows[k], pin_index);
        const auto expected = static_cast<std::uint8_t>(((static_cast<std::uint64_t>(k) + phase) >> bit) & 1U);
        if (!is_binary_level(level) || level != expected) ++count;
    }
    return count;
}

}  // namespace

std::optional<std::span<const std::uint8_t>> led_counter_bit_table(const model::JtagDevice& device,
                                                                   std::span<const Lane> lanes) {
    if (device.id != "de1-rtl-ledr-fixture" || device.part_number != "5CSEMA5F31C6") return std::nullopt;
    // Requiring as many lanes as pins means that no pin was filtered out, so lane i is pin i and
    // the table can be indexed by lane.
    if (device.pins.size() != kLedFixturePins.size() || lanes.size() != kLedFixturePins.size()) return std::nullopt;
    for (std::size_t i = 0; i < kLedFixturePins.size(); ++i) {
        const model::Pin& pin = device.pins[i];
        if (pin.name != kLedFixturePins[i].name || pin.number != kLedFixturePins[i].number ||
            pin.direction != model::PinDirection::Output)
            return std::nullopt;
    }
    // The span refers to a constant with static storage, so it stays valid after the return.
    return std::span<const std::uint8_t>(kLedFixtureBits);
}

PatternValidation match_deterministic_counter(std::span<const Lane> lanes, std::span<const model::HistorySample> rows,
                                              bool activity, std::optional<std::span<const std::uint8_t>> bit_table) {
    PatternValidation result;
    const std::size_t matched = std::min(lanes.size(), kMaxPatternLanes);
    const std::size_t window = std::min(rows.size(), kPhaseSearchRows);
    for (std::size_t i = 0; i < matched; ++i) {
        // Without a table entry the lane's own position is the bit, capped at 6: lane 3 watches
        // bit 3, lane 9 watches bit 6.
        std::size_t wanted = i;
        if (bit_table && i < bit_table->size()) wanted = (*bit_table)[i];
        const auto bit = static_cast<unsigned>(std::min<std::size_t>(wanted, kMaxCounterBit));
        const std::uint64_t half_period = std::uint64_t{1} << bit;
        std::uint64_t best_phase = 0;
        std::uint64_t best = mismatches(rows, window, lanes[i].pin_index, bit, 0);
        // A bit repeats every 2 × half_period samples, so larger phases add nothing. For bit 2 the
        // half period is 4 and phases 0 to 7 are tried. The strict comparison below keeps the
        // smallest phase on a tie.
        for (std::uint64_t phase = 1; phase < 2 * half_period; ++phase) {
            const std::uint64_t count = mismatches(rows, window, lanes[i].pin_index, bit, phase);
            if (count < best) {
                best = count;
                best_phase = phase;
            }
        }
        PatternLane lane;
        lane.key = lane_key(*lanes[i].pin);
        lane.half_period_samples = half_period;
        lane.inferred_phase_samples = best_phase;
        // Counts again over all rows, since the search saw at most the first 4096 and a later slip
        // would otherwise go unnoticed.
        lane.mismatch_count = mismatches(rows, rows.size(), lanes[i].pin_index, bit, best_phase);
        result.mismatch_count += lane.mismatch_count;
        result.lane_stats.push_back(std::move(lane));
    }
    result.pattern_lane_count = matched;
    // With no rows every lane has zero mismatches, so the activity flag is what keeps an empty or
    // motionless capture from passing. One mismatch in any matched lane is enough for
    // "needs_review".
    result.status = matched > 0 && activity && result.mismatch_count == 0 ? "pass" : "needs_review";
    return result;
}

}  // namespace qv::analysis::validation
