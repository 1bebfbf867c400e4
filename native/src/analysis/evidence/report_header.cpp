/*
 * Builds the opening object of a report and its cut of the activity log; each braced {name, value}
 * pair list becomes a JSON object.
 */
#include "analysis/evidence/report_header.h"

namespace qv::analysis::evidence {

using nlohmann::json;

json report_header_json(std::string_view schema, std::uint64_t generated_at_unix_ms,
                        std::span<const activity::ActivityLogEntry> log, std::size_t log_limit) {
    return {{"generated_at_unix_ms", generated_at_unix_ms}, {"recent_logs", recent_log_json(log, log_limit)}, {"schema", schema}};
}

json recent_log_json(std::span<const activity::ActivityLogEntry> log, std::size_t limit) {
    json list = json::array();
    // Tested before subtracting, as the sizes are unsigned: 60 entries with limit 50 start at 10,
    // 30 entries start at 0.
    const std::size_t first = log.size() > limit ? log.size() - limit : 0;
    for (std::size_t i = first; i < log.size(); ++i)
        list.push_back({{"level", activity::activity_level_name(log[i].level)},
                        {"message", log[i].message},
                        {"timestamp", log[i].time_text}});
    return list;
}

std::uint64_t unix_ms_of(std::chrono::system_clock::time_point when) {
    const auto since = when.time_since_epoch();
    // A negative count cast to unsigned would become a huge time.
    if (since.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

}  // namespace qv::analysis::evidence
