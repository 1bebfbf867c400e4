/*
 * Checks local-time formatting of one fixed instant in several time zones, and that the monotonic
 * clock does not run backwards. A scoped guard swaps the process-wide TZ variable around the
 * formatting calls, so the expected text does not depend on the machine's own zone.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The value is copied because setenv may invalidate the pointer from getenv. An unset TZ
        // leaves old_ empty, which tells the destructor to unset it again.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (old_) ::setenv("TZ", old_->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::optional<std::string> old_;
};

// 2024-01-15 12:34:56 UTC
const auto kInstant = std::chrono::system_clock::time_point(std::chrono::seconds(1705322096));

}  // namespace

TEST(LocalTime, ColonOffsetIsFormattedForEveryZone) {
    // POSIX zone strings count hours west of UTC, so the sign is the reverse of the printed
    // offset: CST-8 gives +08:00, and NST3:30 turns 12:34:56 into 09:04:56 -03:30.
    struct Case {
        const char* zone;
        const char* expected;
    } cases[] = {
        {"UTC0", "2024-01-15 12:34:56 +00:00"},
        {"CST-8", "2024-01-15 20:34:56 +08:00"},
        {"NST3:30", "2024-01-15 09:04:56 -03:30"},
        {"XST-5:45", "2024-01-15 18:19:56 +05:45"},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(qv::platform::format_local_time("%Y-%m-%d %H:%M:%S %:z", kInstant), c.expected) << c.zone;
    }
}

TEST(LocalTime, OtherPatternsPassThroughStrftime) {
    ScopedTimeZone zone("UTC0");
    EXPECT_EQ(qv::platform::format_local_time("%H:%M:%S", kInstant), "12:34:56");
    EXPECT_EQ(qv::platform::format_local_time("100%% %:z%:z", kInstant), "100% +00:00+00:00");
    // The doubled percent sign is used up as an escape first, so the :z after it is plain text and
    // no offset.
    EXPECT_EQ(qv::platform::format_local_time("%%:z", kInstant), "%:z");
    EXPECT_EQ(qv::platform::format_local_time("", kInstant), "");
}

TEST(MonotonicClock, TimeSinceStartGrows) {
    const auto first = qv::platform::time_since_start();
    const auto second = qv::platform::time_since_start();
    EXPECT_GT(first.count(), 0);
    EXPECT_GE(second, first);
    EXPECT_LE(qv::platform::process_start_instant(), qv::platform::monotonic_now());
}
