/*
 * Checks that zero_fill clears a buffer's whole capacity, not just the part in use, and leaves it
 * empty with its capacity unchanged. The tests shrink a filled container first, so old values
 * remain past its size, then read the storage through a pointer taken before the call.
 */
#include "platform/zero_fill.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(ZeroFill, StringLosesItsContentAndKeepsAZeroedCapacity) {
    std::string secret(100, 'k');
    secret.resize(40);
    const auto capacity = secret.capacity();
    const char* storage = secret.data();
    qv::platform::zero_fill(secret);
    EXPECT_TRUE(secret.empty());
    EXPECT_EQ(secret.capacity(), capacity);
    // Has to hold before the loop: had the string moved to another buffer, `storage` would dangle.
    ASSERT_EQ(secret.data(), storage);
    for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(storage[i], '\0') << i;
}

TEST(ZeroFill, VectorOverwritesUsedPartAndSpareCapacity) {
    std::vector<std::uint32_t> samples(64, 0xDEADBEEF);
    samples.resize(10);  // the spare capacity still holds old values
    const auto capacity = samples.capacity();
    const auto* storage = samples.data();
    qv::platform::zero_fill(samples);
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(samples.capacity(), capacity);
    for (std::size_t i = 0; i < capacity; ++i) ASSERT_EQ(storage[i], 0u) << i;
}

TEST(ZeroFill, EmptyBuffersAreFine) {
    std::string text;
    std::vector<char> bytes;
    qv::platform::zero_fill(text);
    qv::platform::zero_fill(bytes);
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(bytes.empty());
}
