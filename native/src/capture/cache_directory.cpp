/*
 * Creates the folder that holds one process's block files, deletes it again, and measures free
 * space. The folder is handed out inside a shared pointer, so its destructor, and with it the
 * deletion, runs when the last holder releases it.
 */
#include "capture/cache_directory.h"

#include <atomic>
#include <system_error>

#include "platform/process.h"

namespace qv::capture {
namespace {

// Atomic, so concurrent callers draw different numbers; a number is used up even when its attempt
// fails.
std::atomic<std::uint64_t> g_cache_directory_counter{0};

}  // namespace

CacheDirectory::~CacheDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);  // a failure to delete is ignored
}

Result<SharedCacheDirectory, CacheDirectoryError> create_cache_directory(
    const std::filesystem::path& temp_root) {
    const auto parent = temp_root / kCacheParentFolderName;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return err(CacheDirectoryError{CacheDirectoryError::Kind::Other, ec.message()});
    const auto pid = static_cast<long long>(platform::current_process_id());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint64_t n = g_cache_directory_counter.fetch_add(1);
        auto dir = parent / (std::to_string(pid) + "-" + std::to_string(n));
        // Returns false with no error when the directory already exists, for example one left by
        // an earlier process with the same pid.
        if (std::filesystem::create_directory(dir, ec)) {
            std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ec);
            return SharedCacheDirectory(std::make_shared<const CacheDirectory>(std::move(dir)));
        }
        if (ec) return err(CacheDirectoryError{CacheDirectoryError::Kind::Other, ec.message()});
        // No error and nothing created: the name exists; try the next one.
    }
    return err(CacheDirectoryError{CacheDirectoryError::Kind::AlreadyExists,
                                   "unable to allocate a unique waveform cache directory"});
}

DiskFree disk_free_bytes(const std::filesystem::path& where) {
    std::error_code ec;
    const auto info = std::filesystem::space(where, ec);
    if (ec) return {};
    // available is the space an unprivileged process may use, which can be less than the volume's
    // total free space.
    return {true, static_cast<std::uint64_t>(info.available)};
}

}  // namespace qv::capture
