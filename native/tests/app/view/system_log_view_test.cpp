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

}  // namespace
}  // namespace qv::app::view
