// Prints activity-log appends per second over 1,000,000 appends (with the trims they cause).
#include <chrono>
#include <cstdio>
#include <string>

#include "activity/activity_log.h"

int main() {
    constexpr int kAppends = 1'000'000;
    qv::activity::ActivityLog log;
    const auto start = std::chrono::steady_clock::now();
    // The level cycles through the values 0 to 4, so i = 7 logs at level 2. The text is the same
    // each time and short, which leaves the append and its trims as the main work timed.
    for (int i = 0; i < kAppends; ++i) qv::activity::push_activity_log(log, static_cast<qv::activity::LogLevel>(i % 5), "Scan batch taken in");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("activity log: %d appends in %.3f s = %.0f appends/s; %zu entries kept, last sequence %llu\n", kAppends,
                seconds, kAppends / seconds, log.entries.size(), static_cast<unsigned long long>(log.sequence));
    return 0;
}
