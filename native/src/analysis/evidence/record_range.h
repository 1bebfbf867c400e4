#pragma once
// The time-window filter over retained sample rows.

#include "model/history_sample.h"

#include <optional>
#include <span>

namespace qv::analysis::evidence {

// A copy of the next row at or after `position` whose time lies in [start_us, end_us] (both
// inclusive); `position` moves past it. None when no further row qualifies.
std::optional<model::HistorySample> next_record_in_range(std::span<const model::HistorySample> rows,
                                                         std::size_t& position, std::uint64_t start_us,
                                                         std::uint64_t end_us);

}  // namespace qv::analysis::evidence
