#pragma once
// Cache block files: one complete block of retained samples per file, packed two
// bits per pin and gzip-compressed, in a private per-process cache directory.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "model/history_sample.h"

namespace qv::capture {

inline constexpr const char* kCacheParentFolderName = "QuellmarVorn-waveform-cache";

// One cache directory; deleted with its files when the last holder lets go, so a
// running save keeps its block files even after the history was cleared.
class CacheDirectory {
public:
    explicit CacheDirectory(std::filesystem::path path) : path_(std::move(path)) {}
    ~CacheDirectory();
    CacheDirectory(const CacheDirectory&) = delete;
    CacheDirectory& operator=(const CacheDirectory&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
using SharedCacheDirectory = std::shared_ptr<const CacheDirectory>;

struct CacheDirectoryError {
    enum class Kind { AlreadyExists, Other };
    Kind kind;
    std::string message;
};

// Makes "<temp_root>/QuellmarVorn-waveform-cache/<pid>-<n>" with a name never tried
// before in this process.
Result<SharedCacheDirectory, CacheDirectoryError> create_cache_directory(
    const std::filesystem::path& temp_root);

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
void pack_two_bit_values(const std::vector<std::uint8_t>& values, std::uint32_t count,
                         std::uint8_t* out);

struct DiskFree {
    bool ok = false;
    std::uint64_t bytes = 0;
};
DiskFree disk_free_bytes(const std::filesystem::path& where);

}  // namespace qv::capture