#pragma once
// Bounds a waveform load keeps to, whatever the file claims.

#include <cstdint>

namespace qv::formats {

struct RecordingLoadLimits {
    // Decoded bytes of a native recording's JSON. A loaded recording is held whole in
    // memory before the store spills it, so nothing larger than the largest RAM
    // budget (8192 MiB) can be held; a tiny file must not expand past that.
    std::uint64_t max_decompressed_bytes = std::uint64_t{8192} << 20;
};

}  // namespace qv::formats
