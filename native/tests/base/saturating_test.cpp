// Deadlines far in the future stop at the clock's last instant instead of wrapping into the past.
#include "base/saturating.h"

#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(SaturatingDeadline, FitsOrStopsAtTheClocksEnd) {
    const Clock::time_point now = Clock::now();
    const Clock::time_point max = Clock::time_point::max();
    const std::uint64_t room_ms =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(max - now).count());
    struct Case {
        Clock::time_point from;
        std::uint64_t ms;
        Clock::time_point expected;
    };
    const Case cases[] = {
        {now, 0, now},
        {now, 250, now + 250ms},
        {now, room_ms - 1, now + std::chrono::milliseconds(room_ms - 1)},
        {now, room_ms, now + std::chrono::milliseconds(room_ms)},
        {now, room_ms + 1, max},
        {now, 9'223'372'036'855, max},  // just past a nanosecond clock's range from its epoch
        {now, UINT64_MAX, max},
        {max, 1, max},
        {max, 0, max},
        {max - 1ns, 0, max - 1ns},
        {Clock::time_point(-5s), 1000, Clock::time_point(-4s)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::base::sat_after_ms(c.from, c.ms), c.expected) << c.ms;
}

}  // namespace
