#include "platform/new_file_path.h"

#include <sys/stat.h>

namespace qv::platform {

NewFilePlace inspect_new_file_place(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return NewFilePlace::Taken;
    // The path as written has no parent here: a bare name stands for no folder at all.
    const std::filesystem::path parent = path.parent_path();
    if (parent.empty() || parent == path) return NewFilePlace::FolderMissing;
    if (::stat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return NewFilePlace::FolderMissing;
    return NewFilePlace::Free;
}

}  // namespace qv::platform
