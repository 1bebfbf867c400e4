/*
 * Runs a table of option texts through parse_preview_option and compares a short text form of each
 * result, so accepted and rejected inputs share one loop.
 */
#include "app/startup/preview_option.h"

#include <gtest/gtest.h>

using namespace qv::app;

namespace {

// Gives every result a form that can be compared and printed. Tabs and sections appear as enum
// numbers, so reordering those enums changes the expected strings. The last branch takes whichever
// alternative is left and reads its path.
std::string describe(const std::optional<PreviewRequest>& r) {
    if (!r) return "none";
    return std::visit(
        [](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, PreviewTab>) return "tab " + std::to_string(int(v.tab));
            else if constexpr (std::is_same_v<V, PreviewTourStep>) return "tour " + std::to_string(v.step);
            else if constexpr (std::is_same_v<V, PreviewWindow>) return v.window == PreviewWindowKind::Settings ? "window settings" : "window extensions";
            else if constexpr (std::is_same_v<V, PreviewDetails>) return "details " + std::to_string(int(v.section));
            else if constexpr (std::is_same_v<V, PreviewTopProbe>) return "topprobe " + v.path.string();
            else return "waveform " + v.path.string();
        },
        *r);
}

}  // namespace

TEST(PreviewOption, ParsesEachKeyAsWritten) {
    // Trimming differs by key: tab, window and topprobe values lose their surrounding spaces,
    // while a space before a tour or details value makes the option invalid.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"tab: Terminal ", "tab 4"},
        {"  tab:cpu debug", "tab 6"},
        {"tab:DEVICE", "tab 0"},
        {"Tab:terminal", "none"},  // key is case-sensitive
        {"tab terminal", "none"},  // no colon
        {"tab:nowhere", "none"},
        {"tour:+3", "tour 3"},
        {"tour:18446744073709551615", "tour 18446744073709551615"},
        {"tour:18446744073709551616", "none"},  // beyond 64 bits
        {"tour: 3", "none"},  // the tour value is not trimmed
        {"tour:+", "none"},
        {"tour:3a", "none"},
        {"window:Settings", "window settings"},
        {"window: extensions", "window extensions"},
        {"details:pin", "details 2"},
        {"details: pin", "details none"},
        {"details:Agent", "details 3"},
        {"topprobe: /tmp/a.topprobe ", "topprobe /tmp/a.topprobe"},
        {"waveform:", "none"},
        {"waveform:rel.qm", "waveform rel.qm"},
        {"colour:red", "none"},
    };
    for (const auto& [input, expected] : cases) {
        std::string want = expected;
        // describe never returns "details none"; that table entry only marks a rejected details
        // value and is compared as plain "none".
        if (want == "details none") want = "none";
        EXPECT_EQ(describe(parse_preview_option(input)), want) << input;
    }
}
