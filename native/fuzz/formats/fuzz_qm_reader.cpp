// Feeds arbitrary bytes to the recording reader: native (magic + gzip) and legacy JSON.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/qm/recording_load.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qv::formats::RecordingLoadLimits limits;
    limits.decompressed_base_bytes = std::uint64_t{16} << 20;  // keeps each run small
    limits.dense_levels_base = std::uint64_t{1} << 18;          // so do refusals of wide rows
    limits.dense_levels_per_text_byte = 16;
    (void)qv::formats::qm::read_recording_bytes(std::span(data, size), std::nullopt, limits);
    return 0;
}
