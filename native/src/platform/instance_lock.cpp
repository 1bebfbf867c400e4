/*
 * Turns an flock on a file under the per-user root into a value whose open descriptor holds the
 * lock. The default entry point finds the root and hands the path to the explicit one, which makes
 * the folders, opens the file and tries the lock once without waiting. Failures carry a kind, from
 * which the two text forms are built.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "base/debug_text.h"
#include "platform/user_dirs.h"

namespace qv::platform {
namespace {

// A non-empty message marks an error made by the program; otherwise the text is looked up from the
// errno code, the same distinction IoError::text() draws.
std::string io_debug(const IoError& error) {
    if (!error.message.empty()) return "Custom { code: " + std::to_string(error.code) + ", error: " + base::debug_text(error.message) + " }";
    return "Os { code: " + std::to_string(error.code) + ", message: " + base::debug_text(system_error_text(error.code)) + " }";
}

InstanceLockError setup_error(const std::filesystem::path& path, IoError source) {
    return InstanceLockError{InstanceLockError::Kind::Setup, path, std::move(source)};
}

}  // namespace

std::string InstanceLockError::display() const {
    switch (kind) {
        case Kind::MissingLocalAppData: return "no per-user folder for the current user: LOCALAPPDATA, XDG_DATA_HOME and HOME are all unset";
        case Kind::AlreadyRunning: return "another Quellmar Vorn process already holds the per-user cache lock";
        case Kind::Setup: return "unable to prepare per-user instance lock at " + path.string() + ": " + source.text();
    }
    return {};
}

std::string InstanceLockError::debug() const {
    switch (kind) {
        case Kind::MissingLocalAppData: return "MissingLocalAppData";
        case Kind::AlreadyRunning: return "AlreadyRunning";
        case Kind::Setup: return "Setup { path: " + base::debug_text(path.string()) + ", source: " + io_debug(source) + " }";
    }
    return {};
}

std::filesystem::path instance_lock_path(const std::filesystem::path& root) {
    return root / kLockFolderName / kLockFileName;
}

Result<InstanceLock, InstanceLockError> acquire_instance_lock() {
    auto root = local_app_data_root();
    if (!root) return err(InstanceLockError{InstanceLockError::Kind::MissingLocalAppData, {}, {}});
    return acquire_instance_lock_at(instance_lock_path(*root));
}

Result<InstanceLock, InstanceLockError> acquire_instance_lock_at(const std::filesystem::path& lock_path) {
    const auto parent = lock_path.parent_path();
    // A bare file name such as "x.lock" has an empty parent and is refused before anything is
    // created.
    if (parent.empty()) return err(setup_error(lock_path, IoError::custom("lock path has no parent", EINVAL)));
    if (auto made = create_private_dirs(parent); !made) return err(setup_error(lock_path, made.error()));

    // An existing file is opened as it is, its content neither read nor changed. O_CLOEXEC matters
    // because an flock belongs to the open file description: a program started from here that
    // inherited the descriptor could keep the lock held after this process ends.
    UniqueFd fd(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
    if (!fd.valid()) return err(setup_error(lock_path, IoError::from_errno(errno)));
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // The lock is held through another open of the file, which could even be an earlier one in
        // this same process.
        if (errno == EWOULDBLOCK) return err(InstanceLockError{InstanceLockError::Kind::AlreadyRunning, {}, {}});
        return err(setup_error(lock_path, IoError::from_errno(errno)));
    }
    return InstanceLock(std::move(fd), lock_path);
}

}  // namespace qv::platform
