#include "platform/owner_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace qv::platform {

bool process_exists(std::uint64_t pid) {
    if (pid == 0 || pid > static_cast<std::uint64_t>(std::numeric_limits<pid_t>::max())) return false;
    // Signal 0 only checks: EPERM means it exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::optional<std::uint64_t> leading_process_id(std::string_view text) {
    std::uint64_t pid = 0;
    std::size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        if (digits >= 10) return std::nullopt;  // longer than any process id
        pid = pid * 10 + static_cast<std::uint64_t>(text[digits] - '0');
    }
    if (digits == 0 || digits >= text.size() || text[digits] != '-') return std::nullopt;
    return pid;
}

bool owner_is_gone(std::uint64_t pid) {
    return pid != static_cast<std::uint64_t>(::getpid()) && !process_exists(pid);
}

bool hold_as_owner(int fd, const std::filesystem::path& path) {
    // Shared: the mark only has to keep a sweep's exclusive hold out. It waits while a sweep
    // that took the leftover first is removing it, then finds it gone.
    while (::flock(fd, LOCK_SH) != 0)
        if (errno != EINTR) return true;  // a file system without locks: the process id still guards it
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

std::optional<UniqueFd> take_abandoned(const std::filesystem::path& path, bool folder) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (folder ? O_DIRECTORY : 0)));
    if (!fd.valid()) return std::nullopt;
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return std::nullopt;
        if (errno != EINTR) break;  // a file system without locks: the process id alone decides
    }
    return fd;
}

}  // namespace qv::platform
