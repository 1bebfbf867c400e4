#pragma once
// The unit tests write their byte limits in.

#include <cstddef>

namespace qv::test {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

}  // namespace qv::test
