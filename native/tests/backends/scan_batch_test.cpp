/*
 * Pins the arithmetic around a bounded channel of scan batches: how it is sized, which register
 * data is accepted and what a sender reports. send_scan_batch returns the running drop count,
 * which the caller has to pass into its next call, and the stats travel with the batch. A full
 * channel loses the batch but not the count, since the next batch that fits carries it.
 */
#include "backends/scan_batch.h"

#include <gtest/gtest.h>

namespace qv::backends {
namespace {

TEST(ScanChannelSizing, ClampsBatchBufferAndDepth) {
    struct Case {
        std::uint64_t per_batch, buffer, want_per_batch, want_buffer, want_depth;
    };
    // Scans per batch are held to 1 to 256, the buffer to at least one batch and at most
    // 1,000,000, and the depth is buffer / batch rounded up, within 1 to 4096. For 64 and
    // 5,000,000 the buffer becomes 1,000,000, and 1,000,000 / 64 = 15,625 is cut to 4096.
    const Case cases[] = {
        {0, 32768, 1, 32768, 4096},    // 0 scans per batch becomes 1; depth capped
        {1000, 32768, 256, 32768, 128},
        {256, 10, 256, 256, 1},        // buffer raised to one batch
        {1, 1'000'000, 1, 1'000'000, 4096},
        {256, 1000, 256, 1000, 4},     // ceil(1000 / 256)
        {64, 5'000'000, 64, 1'000'000, 4096},
    };
    for (const auto& c : cases) {
        const auto s = scan_channel_sizing(c.per_batch, c.buffer);
        EXPECT_EQ(s.scans_per_batch, c.want_per_batch) << c.per_batch << "/" << c.buffer;
        EXPECT_EQ(s.raw_buffer, c.want_buffer) << c.per_batch << "/" << c.buffer;
        EXPECT_EQ(s.channel_depth, c.want_depth) << c.per_batch << "/" << c.buffer;
    }
}

TEST(ScanRegisterData, IrCheckedBeforeDr) {
    ScanSetup setup;
    setup.ir_length = 9;
    setup.ir_bytes = {0x05};
    setup.dr_length = 0;
    // Both registers are wrong here, so the message shows which is checked first. Nine IR bits
    // need two bytes, and the 17 DR bits further down need three.
    EXPECT_EQ(check_scan_register_data(setup), "Invalid IR data for scan session");
    setup.ir_bytes = {0x05, 0x00};
    EXPECT_EQ(check_scan_register_data(setup), "Invalid DR data for scan session");
    setup.dr_length = 17;
    setup.dr_fill.assign(2, 0);
    EXPECT_EQ(check_scan_register_data(setup), "Invalid DR data for scan session");
    setup.dr_fill.assign(3, 0);
    EXPECT_EQ(check_scan_register_data(setup), std::nullopt);
}

std::vector<ScanRecord> scans(std::size_t n) {
    std::vector<ScanRecord> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i].scan_index = i;
    return out;
}

TEST(SendScanBatch, FullChannelDropsAndCountsThenNextBatchCarriesCount) {
    auto [tx, rx] = make_scan_channel(1);
    const auto origin = std::chrono::steady_clock::now();
    std::uint64_t dropped = send_scan_batch(tx, scans(4), 4, 0, origin, 256, 4);
    EXPECT_EQ(dropped, 0u);
    dropped = send_scan_batch(tx, scans(4), 8, dropped, origin, 256, 4);
    EXPECT_EQ(dropped, 4u);  // refused batch counted exactly
    auto first = rx.try_recv();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->stats.dropped_samples, 0u);
    EXPECT_EQ(first->stats.buffered_samples, 0u);
    dropped = send_scan_batch(tx, scans(4), 12, dropped, origin, 256, 4);
    EXPECT_EQ(dropped, 4u);
    auto next = rx.try_recv();
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->stats.dropped_samples, 4u);  // grown count, own scans not included
    EXPECT_EQ(next->stats.received, 12u);
    EXPECT_TRUE(next->stats.running);
    EXPECT_FALSE(next->stats.paused);
}

TEST(SendScanBatch, RatesAtOriginAndEffectiveRateNeverNegative) {
    auto [tx, rx] = make_scan_channel(4);
    const auto future_origin = std::chrono::steady_clock::now() + std::chrono::hours(1);
    send_scan_batch(tx, scans(1), 10, 50, future_origin, 256, 1);
    auto got = rx.try_recv();
    ASSERT_TRUE(got.has_value());
    // An origin in the future makes the elapsed time negative; it is raised to one microsecond,
    // which keeps the rate finite and positive. The effective rate would count 10 - 50 = -40 scans
    // and is held at 0.
    EXPECT_DOUBLE_EQ(got->stats.scans_per_second, 10 / 1e-6);
    EXPECT_EQ(got->stats.effective_samples_per_second, 0.0);
}

TEST(SendScanBatch, BufferedSamplesCountsQueuedBatchesAndReceiverGoneDropsUncounted) {
    auto [tx, rx] = make_scan_channel(8);
    const auto origin = std::chrono::steady_clock::now();
    send_scan_batch(tx, scans(2), 2, 0, origin, 256, 2);
    send_scan_batch(tx, scans(2), 4, 0, origin, 256, 2);
    send_scan_batch(tx, scans(2), 6, 0, origin, 256, 2);
    auto drained = drain_scan_batches(rx);
    ASSERT_EQ(drained.scans.size(), 6u);
    ASSERT_TRUE(drained.last_stats);
    EXPECT_EQ(drained.last_stats->buffered_samples, 4u);  // two batches were waiting
    EXPECT_EQ(rx.batches_queued(), 0u);
    { auto gone = std::move(rx); }
    // With the receiver gone the two scans are not added, so the count stays 3 instead of rising
    // to 5.
    EXPECT_EQ(send_scan_batch(tx, scans(2), 8, 3, origin, 256, 2), 3u);
}

}  // namespace
}  // namespace qv::backends
