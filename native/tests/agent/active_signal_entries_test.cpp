/*
 * Feeds small parallel lists of signals, transition counts and latest levels to
 * for_each_active_signal_entry and checks which JSON entries reach the callback, and that the
 * callback's result controls the walk.
 */
#include "agent/documents/active_signal_entries.h"

#include <gtest/gtest.h>

using namespace qv::agent::documents;

namespace {

// Collects every entry; the callback returns true each time because false would end the walk.
std::vector<nlohmann::json> all_entries(std::span<const ObservedSignal> signals, std::span<const std::uint64_t> transitions,
                                        std::span<const std::optional<std::uint8_t>> latest) {
    std::vector<nlohmann::json> out;
    for_each_active_signal_entry(signals, transitions, latest, [&](nlohmann::json entry) {
        out.push_back(std::move(entry));
        return true;
    });
    return out;
}

}  // namespace

TEST(ActiveSignalEntries, QuietSignalsAreSkippedAndLevelsMapToBooleansOrNull) {
    // The lists match by position, not by cell number, and are of unequal length on purpose: QUIET
    // has a count of 0, and PAST_COUNTS has no count at all, so neither gives an entry.
    const std::vector<ObservedSignal> signals = {{"HPS_CLK", 4}, {"QUIET", 5}, {"LED0", 9}, {"ODD", 12}, {"PAST_COUNTS", 20}};
    const std::vector<std::uint64_t> transitions = {7, 0, 3, 1};
    const std::vector<std::optional<std::uint8_t>> latest = {1, 0, 0};  // ODD has no latest level
    const auto entries = all_entries(signals, transitions, latest);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].dump(), R"({"cell":4,"latest":true,"signal":"HPS_CLK","transitions":7})");
    EXPECT_EQ(entries[1].dump(), R"({"cell":9,"latest":false,"signal":"LED0","transitions":3})");
    EXPECT_EQ(entries[2].dump(), R"({"cell":12,"latest":null,"signal":"ODD","transitions":1})");

    // A level other than 0 or 1 also becomes null.
    const std::vector<std::optional<std::uint8_t>> level_two = {2};
    EXPECT_TRUE(all_entries(signals, transitions, level_two)[0]["latest"].is_null());
}

TEST(ActiveSignalEntries, CallerCanStopEarly) {
    const std::vector<ObservedSignal> signals = {{"A", 1}, {"B", 2}, {"C", 3}};
    const std::vector<std::uint64_t> transitions = {1, 1, 1};
    int seen = 0;
    // Returns true for A and false for B, so C is not delivered. The empty latest list does not
    // keep signals from being reported.
    for_each_active_signal_entry(signals, transitions, {}, [&](nlohmann::json) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}
