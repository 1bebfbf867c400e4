#pragma once
// A program file being written: created (or truncated) for writing with owner-only permission to
// read, write and run it, so a downloaded program can be started once it is checked.

#include <filesystem>

#include "base/result.h"
#include "platform/io_error.h"
#include "platform/unique_fd.h"

namespace qv::platform {

// A new file at `path`, created exclusively (O_EXCL | O_NOFOLLOW): whatever entry was there
// before (a leftover file, a symbolic link) is removed first, never written through.
Result<UniqueFd, IoError> create_program_file(const std::filesystem::path& path);

// Flushes the file to disk and closes it; either failing is reported.
Status<IoError> finish_program_file(UniqueFd file);

}  // namespace qv::platform
