#pragma once
// A path as text for messages and documents: its bytes as UTF-8, invalid sequences replaced.

#include <filesystem>
#include <string>

#include "base/utf8.h"

namespace qv::base {

inline std::string path_text(const std::filesystem::path& path) { return to_utf8_lossy(path.string()); }

}  // namespace qv::base
