#pragma once
// Which file a path names, and which version of it: another file there, or the same file
// written since, gives another stamp. Follows symbolic links, as a read of the path does.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace qv::platform {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;

    bool operator==(const FileStamp&) const = default;
};

// Nothing when the path cannot be examined.
std::optional<FileStamp> file_stamp(const std::filesystem::path& path);

}  // namespace qv::platform
