#pragma once

#include <cstdint>

namespace qv::formats::qm {

// A listed block larger than this is not the writer's: it is left to the one-stream read. The
// writer aims at 1 MiB a block and lets blocks grow only when a recording has more text than the
// header's list has rows for, so a recording of some 500 GiB of text still reads by its blocks.
inline constexpr std::uint64_t kMostBlockText = std::uint64_t{64} << 20;
// Deflate grows text that does not compress by a few bytes per 16 KiB stored.
inline constexpr std::uint64_t kMostBlockCompressed = kMostBlockText + (kMostBlockText >> 8);

}  // namespace qv::formats::qm
