// Which progress reports go out, and which may be dropped when the UI is behind.
#include "updater/progress_reporter.h"

#include <gtest/gtest.h>

using namespace qv::updater;

namespace {

struct Sent {
    std::uint64_t downloaded;
    bool finished;
    bool waited;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> feed(std::optional<std::uint64_t> total, const std::vector<std::pair<std::uint64_t, bool>>& steps,
                       bool channel_full = false, int* repaints = nullptr) {
    std::vector<Sent> sent;
    ProgressReporter reporter(
        [&](const DownloadProgress& p, bool wait) {
            if (channel_full && !wait) return false;
            sent.push_back({p.downloaded, p.finished, wait});
            return true;
        },
        [&] {
            if (repaints) ++*repaints;
        });
    for (auto [downloaded, finished] : steps) reporter.report({total, downloaded, finished});
    return sent;
}

constexpr std::uint64_t K = 1024;

}  // namespace

TEST(ProgressReporter, KnownAndUnknownTotals) {
    const std::vector<std::pair<std::uint64_t, bool>> steps = {
        {0, false}, {64 * K, false}, {511 * K, false}, {512 * K, false}, {600 * K, false},
        {1100 * K, false}, {1200 * K, false}, {1200 * K, true}};
    EXPECT_EQ(feed(1200 * K, steps), (std::vector<Sent>{{0, false, true},
                                                        {512 * K, false, false},
                                                        {1100 * K, false, false},
                                                        {1200 * K, false, false},
                                                        {1200 * K, true, true}}));
    // Without a total the report at the total's size is not special.
    EXPECT_EQ(feed(std::nullopt, steps), (std::vector<Sent>{{0, false, true},
                                                            {512 * K, false, false},
                                                            {1100 * K, false, false},
                                                            {1200 * K, true, true}}));
}

TEST(ProgressReporter, FullChannelDropsOnlyTheThinnedReports) {
    int repaints = 0;
    auto sent = feed(std::nullopt, {{0, false}, {600 * K, false}, {700 * K, true}}, true, &repaints);
    EXPECT_EQ(sent, (std::vector<Sent>{{0, false, true}, {700 * K, true, true}}));
    EXPECT_EQ(repaints, 2);
}
