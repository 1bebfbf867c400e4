#pragma once

#include <filesystem>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

// Copies `from` over `to` in place (opened for writing and truncated, not renamed over), so a
// program that is still running from `to` makes the copy fail with ETXTBSY. The copy gets the
// source's permission bits and is flushed to disk before success is reported. Neither path is
// followed when it is a symbolic link (ELOOP), and either must be a regular file (EINVAL).
Status<IoError> copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace qv::platform