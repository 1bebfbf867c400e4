#pragma once
// The names of the regular files in one folder that end with a given suffix, for registries
// built from a tool's installed files.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qv::platform {

// File names (not paths) in name order; sub-folders are not entered. Fails when the folder
// cannot be listed.
Result<std::vector<std::string>, std::string> list_file_names(const std::filesystem::path& folder,
                                                             std::string_view suffix);

}  // namespace qv::platform
