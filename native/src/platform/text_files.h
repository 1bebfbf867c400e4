#pragma once
// Bounded reading of small text files (BSDL, pin assignments and similar imports).

#include <cstddef>
#include <filesystem>
#include <string>

#include "base/result.h"

namespace qv::platform {

inline constexpr std::size_t kTextFileLimitBytes = 16 * 1024 * 1024;

// The whole file as UTF-8 text, or the error text shown to the user: "<path>: <system error>",
// "<path> is not a regular file" (a folder, a symbolic link or a special file), "<path> is larger
// than 16 MiB". At most 16 MiB + 1 bytes are ever read, so a file that grows after its size was
// checked is still refused.
Result<std::string, std::string> read_text_file_limited(const std::filesystem::path& path);

}  // namespace qv::platform