#pragma once
// The entries agents read for the CPU package's most active signals: one JSON object per
// observed signal that changed at least once, walked lazily in list order so a caller can stop.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace qv::agent::documents {

struct ObservedSignal {
    std::string name;
    std::uint32_t cell = 0;
};

// Hands {cell, latest, signal, transitions} to `yield` for each signal whose position lies
// inside `transitions` with a count above 0; `latest` is false for level 0, true for 1 and
// null for any other level or none. Stops when `yield` answers false.
void for_each_active_signal_entry(std::span<const ObservedSignal> signals, std::span<const std::uint64_t> transitions,
                                  std::span<const std::optional<std::uint8_t>> latest_levels,
                                  const std::function<bool(nlohmann::json)>& yield);

}  // namespace qv::agent::documents
