#include "base/fixed_decimals.h"

#include <gtest/gtest.h>

namespace qv::base {
namespace {

TEST(FixedDecimals, WritesAsPrintfFixedDoes) {
    EXPECT_EQ(fixed_decimals(1.5, 2), "1.50");
    EXPECT_EQ(fixed_decimals(2.5, 0), "2");  // round half to even, as "%.0f"
    EXPECT_EQ(fixed_decimals(0.04999, 1), "0.0");
    EXPECT_EQ(fixed_decimals(-3.25, 1), "-3.2");
    // No fixed buffer: a long number is written whole.
    EXPECT_EQ(fixed_decimals(1e40, 3), "10000000000000000303786028427003666890752.000");
}

}  // namespace
}  // namespace qv::base
