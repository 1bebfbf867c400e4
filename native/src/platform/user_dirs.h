#pragma once
// Per-user folders.
//
// The root is LOCALAPPDATA when it is set and not empty (the name the program has always used);
// on Linux, without it, $XDG_DATA_HOME (when absolute), else $HOME/.local/share.

#include <filesystem>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

// Folder of the per-user state files ("QuellmarVorn", no blank).
inline constexpr const char* kStateFolderName = "QuellmarVorn";
// Folder of the single-instance lock ("Quellmar Vorn", with its blank), and the lock file.
inline constexpr const char* kLockFolderName = "Quellmar Vorn";
inline constexpr const char* kLockFileName = "native-instance.lock";

// The per-user root folder, or an error (code ENOENT) whose text is
// "LOCALAPPDATA is unavailable for the current user". Creates nothing.
Result<std::filesystem::path, IoError> local_app_data_root();

// The root joined with `sub_path`. Creates nothing.
Result<std::filesystem::path, IoError> local_app_data_dir(const std::filesystem::path& sub_path);

// The per-user state folder (root joined with "QuellmarVorn"); the error is the lookup's text.
// Creates nothing.
Result<std::filesystem::path, std::string> per_user_folder();

// Creates the folder and every missing ancestor; folders made here get mode 0700.
Status<IoError> create_private_dirs(const std::filesystem::path& folder);

}  // namespace qv::platform