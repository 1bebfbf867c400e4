#pragma once
// A path with every symbolic link, "." and ".." resolved (realpath(3)).

#include <filesystem>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

// The absolute path the file really has; the error when a part of it does not exist.
Result<std::filesystem::path, IoError> real_path(const std::filesystem::path& path);

}  // namespace qv::platform
