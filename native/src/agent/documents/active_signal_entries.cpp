/*
 * Walks parallel lists by index and builds one JSON object at a time for the callback.
 */
#include "agent/documents/active_signal_entries.h"

namespace qv::agent::documents {

void for_each_active_signal_entry(std::span<const ObservedSignal> signals, std::span<const std::uint64_t> transitions,
                                  std::span<const std::optional<std::uint8_t>> latest_levels,
                                  const std::function<bool(nlohmann::json)>& yield) {
    for (std::size_t i = 0; i < signals.size() && i < transitions.size(); ++i) {
        if (transitions[i] == 0) continue;
        nlohmann::json latest = nullptr;
        // A missing, empty or out-of-range level leaves null, so level 2 is not reported as true;
        // a short latest_levels list does not end the walk.
        if (i < latest_levels.size() && latest_levels[i] && *latest_levels[i] <= 1) latest = *latest_levels[i] == 1;
        if (!yield({{"cell", signals[i].cell}, {"latest", std::move(latest)}, {"signal", signals[i].name}, {"transitions", transitions[i]}}))
            return;
    }
}

}  // namespace qv::agent::documents
