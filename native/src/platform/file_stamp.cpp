/*
 * Combines device, inode, size and modification time from one stat, which follows links, so a link
 * gets its target's stamp. A time of 2 s and 5 ns becomes 2000000005.
 */
#include "platform/file_stamp.h"

#include <sys/stat.h>

namespace qv::platform {

std::optional<FileStamp> file_stamp(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::uint64_t>(info.st_size),
                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace qv::platform
