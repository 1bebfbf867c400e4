#pragma once
// Files that hold secrets (the agent access code): written in place, never through a link,
// readable by the owner only; and bytes from the system's cryptographic random source.

#include "platform/io_error.h"
#include "base/result.h"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

namespace qv::platform {

// Creates or truncates `path` with O_NOFOLLOW and mode 0600 (an existing file is set back to
// 0600), then writes every byte. A link at `path` is refused (ELOOP).
Status<IoError> write_private_file(const std::filesystem::path& path, std::string_view bytes);

// Sets an existing regular file back to owner-only access (0600), without following a link.
Status<IoError> make_file_private(const std::filesystem::path& path);

// Sets an existing folder to owner-only access (0700).
Status<IoError> make_folder_private(const std::filesystem::path& folder);

// Fills the buffer from getrandom(); false when the source cannot deliver.
bool fill_secure_random(std::span<unsigned char> buffer);

}  // namespace qv::platform
