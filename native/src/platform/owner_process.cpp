#include "platform/owner_process.h"

#include <signal.h>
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

}  // namespace qv::platform
