/*
 * Reads the link that names the running program into a fixed buffer and refuses a result that may
 * be cut short.
 */
#include "platform/executable_path.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace qv::platform {

Result<std::filesystem::path, IoError> current_executable_path() {
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return err(IoError::from_errno(errno));
    // readlink truncates silently, so a full buffer counts as too long; 4095 bytes is the longest
    // path accepted.
    if (static_cast<std::size_t>(length) >= buffer.size()) return err(IoError::from_errno(ENAMETOOLONG));
    buffer.resize(static_cast<std::size_t>(length));
    return std::filesystem::path(buffer);
}

}  // namespace qv::platform
