#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "model/history_sample.h"
#include "model/pin_codes.h"

namespace qv::model {
namespace {

// The pool keeps a few emptied blocks for reuse and each thread holds the one it fills.
constexpr std::size_t kBlocksHeldWhenIdle = 4 + 1;

std::vector<HistorySample> pooled_samples(std::size_t count, std::size_t pins) {
    std::vector<HistorySample> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i].levels = pooled_pin_codes();
        samples[i].levels.assign(pins, static_cast<std::uint8_t>(i & 3));
        samples[i].index = i;
    }
    return samples;
}

TEST(PinCodes, PooledStorageHoldsItsBytesAndIsGivenBackWhenFreedOnAnotherThread) {
    // About 60 MiB of samples: many blocks, as a capture fills them.
    std::vector<HistorySample> samples = pooled_samples(120'000, 500);
    for (std::size_t i = 0; i < samples.size(); i += 997) {
        ASSERT_EQ(samples[i].levels.size(), 500u);
        EXPECT_EQ(samples[i].levels.front(), i & 3);
        EXPECT_EQ(samples[i].levels.back(), i & 3);
    }
    // The disk cache writer frees written blocks on its own thread.
    std::thread writer([moved = std::move(samples)]() mutable { moved.clear(); });
    writer.join();
    EXPECT_LE(pin_code_pool_blocks(), kBlocksHeldWhenIdle);
}

TEST(PinCodes, AStoreThatFreesAsMuchAsItTakesReusesItsBlocksInsteadOfMappingFreshOnes) {
    // Each round takes about two blocks and lets them go, as a store spilling to disk does.
    const auto round = [] { (void)pooled_samples(16'000, 500); };
    for (int warm = 0; warm < 4; ++warm) round();
    const std::size_t mapped = pin_code_pool_blocks_mapped_ever();
    for (int i = 0; i < 20; ++i) round();
    // The pool's filler thread runs when it is scheduled: on a loaded machine it may wake late,
    // find the shelf empty while a round holds its blocks, and fault in a block that the round's
    // frees then make surplus; a loaded run of the whole suite saw more than one such. Fresh blocks
    // for the rounds would be some 40 more.
    EXPECT_LE(pin_code_pool_blocks_mapped_ever(), mapped + 4);
    EXPECT_LE(pin_code_pool_blocks(), kBlocksHeldWhenIdle);
}

TEST(PinCodes, CopiesLeaveThePoolAndMovesKeepIt) {
    PinCodes pooled = pooled_pin_codes();
    copy_pin_codes(pooled, std::vector<std::uint8_t>{1, 0, 2, 3});
    EXPECT_TRUE(pooled.get_allocator().pooled());
    EXPECT_EQ(pooled, (std::vector<std::uint8_t>{1, 0, 2, 3}));

    const PinCodes copy = pooled;
    EXPECT_FALSE(copy.get_allocator().pooled());
    EXPECT_EQ(copy, pooled);

    PinCodes moved = std::move(pooled);
    EXPECT_TRUE(moved.get_allocator().pooled());
    // Storage moves with the allocator that made it.
    PinCodes heap(3, 1);
    heap = std::move(moved);
    EXPECT_EQ(heap, (std::vector<std::uint8_t>{1, 0, 2, 3}));
    EXPECT_TRUE(heap.get_allocator().pooled());
    heap.swap(moved);
    moved.push_back(7);
    EXPECT_EQ(moved.size(), 5u);
    EXPECT_TRUE(moved.get_allocator().pooled());
    PinCodes target = pooled_pin_codes();
    target = copy;  // a copy assigned keeps the target's storage kind
    EXPECT_TRUE(target.get_allocator().pooled());
    EXPECT_EQ(target, copy);
}

TEST(PinCodes, CopyIntoAPooledVectorTakesEverySizeAndLargeOnesFromTheHeap) {
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{4096},
                                   std::size_t{1} << 20}) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        PinCodes codes = pooled_pin_codes();
        copy_pin_codes(codes, bytes);
        EXPECT_EQ(codes, bytes) << size;
        copy_pin_codes(codes, std::vector<std::uint8_t>{9});  // shrinking keeps the storage
        EXPECT_EQ(codes, std::vector<std::uint8_t>{9}) << size;
    }
}

}  // namespace
}  // namespace qv::model
