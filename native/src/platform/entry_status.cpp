/*
 * Turns the mode bits of one lstat into flags, so they all describe the same moment. A dangling
 * link still yields a status, and a folder can count as executable.
 */
#include "platform/entry_status.h"

#include <sys/stat.h>

namespace qv::platform {

std::optional<EntryStatus> entry_status(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    EntryStatus status;
    status.folder = S_ISDIR(info.st_mode);
    status.symbolic_link = S_ISLNK(info.st_mode);
    status.regular = S_ISREG(info.st_mode);
    status.executable = (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
    return status;
}

}  // namespace qv::platform
