#pragma once
// Folders inside the per-user folder reached without following a link: a link planted where a
// folder of ours belongs would send what we write (or delete) somewhere else.

#include <filesystem>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

enum class MissingFolders : bool { Create, Refuse };

// Walks `relative` below `base` one folder at a time (`base` itself is taken as it is, and made
// with its ancestors when missing and Create is asked). Each
// folder must be a real folder: a symbolic link is refused (code ELOOP) and anything else
// (ENOTDIR), with the path in the text. A missing one is created with mode 0700, or, with
// Refuse, reported with code ENOENT.
Status<IoError> walk_real_folders(const std::filesystem::path& base, const std::filesystem::path& relative,
                                  MissingFolders missing);

}  // namespace qv::platform
