/*
 * Has realpath allocate its own result buffer, so the code sets no path length limit, and frees it
 * once the path is copied out.
 */
#include "platform/real_path.h"

#include <climits>
#include <cstdlib>

#include <cerrno>
#include <memory>

namespace qv::platform {

Result<std::filesystem::path, IoError> real_path(const std::filesystem::path& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) return err(IoError::from_errno(errno));
    return std::filesystem::path(resolved.get());
}

}  // namespace qv::platform
