#pragma once
// The single-instance lock: an exclusive, non-blocking flock on
// <per-user root>/Quellmar Vorn/native-instance.lock, held for the life of the window.
// The system drops the lock with the process, so a file left by a crashed run is simply reused.

#include <filesystem>
#include <string>

#include "base/result.h"
#include "platform/io_error.h"
#include "platform/unique_fd.h"

namespace qv::platform {

struct InstanceLockError {
    enum class Kind { MissingLocalAppData, AlreadyRunning, Setup };
    Kind kind = Kind::Setup;
    std::filesystem::path path;  // Setup only: the lock file's path
    IoError source;              // Setup only

    // "no per-user folder for the current user: ...", ...
    std::string display() const;
    // MissingLocalAppData, AlreadyRunning, or Setup { path: "...", source: ... }
    std::string debug() const;
};

class InstanceLock {
public:
    InstanceLock(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
    const std::filesystem::path& path() const { return path_; }

private:
    UniqueFd fd_;
    std::filesystem::path path_;
};

std::filesystem::path instance_lock_path(const std::filesystem::path& root);

// Takes the lock under the per-user root.
Result<InstanceLock, InstanceLockError> acquire_instance_lock();

// Takes the lock at an explicit path, creating its folders.
Result<InstanceLock, InstanceLockError> acquire_instance_lock_at(const std::filesystem::path& lock_path);

}  // namespace qv::platform