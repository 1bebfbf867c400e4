#pragma once

#include <filesystem>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

// The running program's own file (/proc/self/exe).
Result<std::filesystem::path, IoError> current_executable_path();

}  // namespace qv::platform