// The system log panel's decisions: which entries it lays out and their colours.
#include "app/view/system_log.h"

#include <gtest/gtest.h>

namespace qv::app::view {
namespace {

TEST(SystemLogView, ShowsTheNewest300EntriesInLevelColours) {
    EXPECT_EQ(first_shown_log_entry(0), 0u);
    EXPECT_EQ(first_shown_log_entry(300), 0u);
    EXPECT_EQ(first_shown_log_entry(1000), 700u);  // entries 701 to 1,000 by position

    using L = activity::LogLevel;
    using Rgb = std::array<std::uint8_t, 3>;
    EXPECT_EQ(log_level_colour(L::Info), (Rgb{190, 190, 190}));
    EXPECT_EQ(log_level_colour(L::Success), (Rgb{52, 211, 153}));
    EXPECT_EQ(log_level_colour(L::Warning), (Rgb{251, 191, 36}));
    EXPECT_EQ(log_level_colour(L::Error), (Rgb{248, 113, 113}));
}

// The status message leads to the entry that says it; a translated or reworded status to the
// entry logged around the moment it was set.
TEST(SystemLogView, FindsTheStatusMessagesLine) {
    using L = activity::LogLevel;
    const std::vector<activity::ActivityLogEntry> entries{
        {"00:00:01.000", "Loaded BSDL a.bsd", 4, L::Success},
        {"00:00:02.000", "Waveform load failed: the file is cut short", 5, L::Error},
        {"00:00:03.000", "Loaded BSDL a.bsd", 6, L::Success},
        {"00:00:04.000", "Capture started", 7, L::Info},
    };
    struct Case {
        const char* status;
        std::uint64_t set_at;
        std::optional<std::uint64_t> line;
    };
    const Case cases[] = {
        {"Loaded BSDL a.bsd", 7, 6},          // the newest that says it
        {"Waveform load failed", 5, 5},       // the entry begins with it
        {"\xE6\xB3\xA2\xE5\xBD\xA2", 5, 5},  // worded apart: the entry before it was set
        {"Reworded", 3, 4},                   // ... or the first after, when the one before is gone
        {"Reworded", 7, 7},
        {"Reworded", 9, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(status_log_line(entries, c.status, c.set_at), c.line) << c.status << " at " << c.set_at;
}

}  // namespace
}  // namespace qv::app::view
