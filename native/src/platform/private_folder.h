#pragma once
// A folder that only its owner can enter, whatever stood at its path before: a program started
// later from it must not sit where another user could have swapped it.

#include <filesystem>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

// Creates `folder` (and missing ancestors) with mode 0700, or takes the one there: a symbolic
// link, something other than a folder, or another user's folder is refused with the reason (the
// link is never followed); a folder of ours that others could enter is set back to 0700.
Status<IoError> ensure_private_folder(const std::filesystem::path& folder);

}  // namespace qv::platform
