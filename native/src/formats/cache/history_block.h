#pragma once
// Cache block files: one complete block of retained samples per file, packed two
// bits per pin and gzip-compressed.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/history_sample.h"

namespace qv::formats::cache {

// "block-00000012.qmhist"
std::string history_block_file_name(std::uint64_t block_number);

// Writes one block (version 2, or 3 when any sample carries drives) and returns
// the file size; a partial file is removed on failure.
Result<std::uint64_t, std::string> write_history_block(const std::filesystem::path& path,
                                                       const std::vector<model::HistorySample>& samples);

// Appends the block's samples in file order; on error the list may hold a prefix.
Status<std::string> read_history_block(const std::filesystem::path& path,
                                       std::vector<model::HistorySample>& out);

// Encodes/decodes the block body (count, pins, records); exposed for tests.
std::vector<std::uint8_t> encode_history_block_body(const std::vector<model::HistorySample>& samples,
                                                    bool with_drives);
void pack_two_bit_values(std::span<const std::uint8_t> values, std::uint32_t count, std::uint8_t* out);
inline void pack_two_bit_values(const std::vector<std::uint8_t>& values, std::uint32_t count, std::uint8_t* out) {
    pack_two_bit_values(std::span<const std::uint8_t>(values), count, out);
}

}  // namespace qv::formats::cache
