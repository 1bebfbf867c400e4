#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "platform/page_memory.h"

namespace qv::platform {
namespace {

TEST(PageMemory, AlignedBlocksStartZeroedAndKeepTheirBytesWhenFaultedIn) {
    constexpr std::size_t kBytes = std::size_t{3} << 20;  // not a whole number of huge pages
    constexpr std::size_t kAlignment = std::size_t{2} << 20;
    auto* block = static_cast<std::uint8_t*>(map_aligned_pages(kBytes, kAlignment));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kAlignment, 0u);
    for (std::size_t at = 0; at < kBytes; at += 4096) EXPECT_EQ(block[at], 0) << at;

    // Some pages written before, the rest untouched: faulting in changes none of them.
    for (std::size_t at = 0; at < kBytes; at += 3 * 4096) block[at + 7] = static_cast<std::uint8_t>(at / 4096 + 1);
    populate_pages(block, kBytes);
    for (std::size_t at = 0; at < kBytes; at += 4096) {
        const bool written = (at / 4096) % 3 == 0;
        EXPECT_EQ(block[at + 7], written ? static_cast<std::uint8_t>(at / 4096 + 1) : 0) << at;
    }
    unmap_pages(block, kBytes);
}

TEST(PageMemory, RefusesAnAlignmentThatIsNotAPowerOfTwo) {
    EXPECT_EQ(map_aligned_pages(4096, 3 << 12), nullptr);
    EXPECT_EQ(map_aligned_pages(4096, 0), nullptr);
    populate_pages(nullptr, 4096);  // nothing to fault in, nothing done
}

}  // namespace
}  // namespace qv::platform
