/*
 * Walks retained rows one match per call: the caller's position is the cursor, each row is tested
 * at most once, and rows out of time order are still found.
 */
#include "analysis/evidence/record_range.h"

namespace qv::analysis::evidence {

std::optional<model::HistorySample> next_record_in_range(std::span<const model::HistorySample> rows,
                                                         std::size_t& position, std::uint64_t start_us,
                                                         std::uint64_t end_us) {
    while (position < rows.size()) {
        const model::HistorySample& row = rows[position++];
        if (row.time_us >= start_us && row.time_us <= end_us) return row;
    }
    return std::nullopt;
}

}  // namespace qv::analysis::evidence
