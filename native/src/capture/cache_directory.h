#pragma once
// The capture store's private per-process cache directory, and the free space where it lives.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "base/result.h"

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

struct DiskFree {
    bool ok = false;
    std::uint64_t bytes = 0;
};
DiskFree disk_free_bytes(const std::filesystem::path& where);

}  // namespace qv::capture
