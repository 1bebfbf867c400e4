/*
 * Finds the per-user folder from environment variables and, as a separate step, creates folder
 * chains. The lookups build on one another, from root to joined path to state folder, and pass a
 * failed lookup on as their own error.
 */
#include "platform/user_dirs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace qv::platform {
namespace {

// An empty variable counts as unset, so the lookup falls through to the next one.
const char* non_empty_env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

}  // namespace

Result<std::filesystem::path, IoError> local_app_data_root() {
    if (const char* local = non_empty_env("LOCALAPPDATA")) return std::filesystem::path(local);
    if (const char* data_home = non_empty_env("XDG_DATA_HOME"); data_home != nullptr && data_home[0] == '/')
        return std::filesystem::path(data_home);
    if (const char* home = non_empty_env("HOME")) return std::filesystem::path(home) / ".local" / "share";
    return err(IoError::custom("LOCALAPPDATA is unavailable for the current user", ENOENT));
}

Result<std::filesystem::path, IoError> local_app_data_dir(const std::filesystem::path& sub_path) {
    auto root = local_app_data_root();
    if (!root) return root;
    return *root / sub_path;
}

Status<IoError> create_private_dirs(const std::filesystem::path& folder) {
    if (folder.empty()) return ok_unit();
    std::filesystem::path built;
    // For "/a/b" this tries "/", "/a" and "/a/b" in turn; those already there give EEXIST and keep
    // their mode.
    for (const auto& part : folder) {
        built /= part;
        if (::mkdir(built.c_str(), 0700) == 0) continue;
        if (errno != EEXIST) return err(IoError::from_errno(errno));
    }
    struct stat info {};
    // EEXIST is also what a plain file gives, so the final path is checked to be a folder; stat
    // follows links, so a link to a folder passes.
    if (::stat(folder.c_str(), &info) != 0) return err(IoError::from_errno(errno));
    if (!S_ISDIR(info.st_mode)) return err(IoError::from_errno(ENOTDIR));
    return ok_unit();
}

Result<std::filesystem::path, std::string> per_user_folder() {
    auto folder = local_app_data_dir(kStateFolderName);
    if (!folder.ok()) return err(folder.error().text());
    return std::move(folder).value();
}

}  // namespace qv::platform
