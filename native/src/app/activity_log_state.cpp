/*
 * Appends events to a bounded in-memory list, stamping each with the time since the log started
 * and a sequence number that keeps rising when old entries are dropped.
 */
#include "app/activity_log_state.h"

#include <cstdio>

namespace qv::app {

void push_activity_log(ActivityLogState& log, std::uint8_t level, std::string message) {
    // The steady clock keeps stamps unaffected by changes to the system time. An elapsed 3,725,042
    // ms gives 01:02:05.042; hours do not wrap at 24.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - log.started_at).count();
    char stamp[48];
    std::snprintf(stamp, sizeof stamp, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(elapsed / 3'600'000),
                  static_cast<long long>(elapsed / 60'000 % 60), static_cast<long long>(elapsed / 1000 % 60),
                  static_cast<long long>(elapsed % 1000));
    log.activity_log.push_back({++log.activity_log_sequence, level, stamp, std::move(message)});
    // The 10,001st entry drops the oldest 2,000 and leaves 8,001, so the vector is shifted once
    // per batch instead of on each push. Positions change here; sequence numbers do not.
    if (log.activity_log.size() > 10'000) log.activity_log.erase(log.activity_log.begin(), log.activity_log.begin() + 2000);
}

}  // namespace qv::app
