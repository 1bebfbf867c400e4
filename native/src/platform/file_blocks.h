#pragma once
// Reads a file from start to end one block at a time (for digests of files of any size).

#include <filesystem>
#include <functional>
#include <span>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

// Calls `each` with every block read into `buffer`, in order; the open or a read's error ends it.
// A symbolic link is not followed (ELOOP) and only a regular file is read (EINVAL).
Status<IoError> read_file_blocks(const std::filesystem::path& path, std::span<unsigned char> buffer,
                                 const std::function<void(std::span<const unsigned char>)>& each);

}  // namespace qv::platform
