#pragma once
// Whether a path names a place where a new file could be created: nothing there yet (not even a
// dangling symbolic link) and an existing folder above it. It only looks; the writer must still
// create the file exclusively, since either answer can change before the write.

#include <cstdint>
#include <filesystem>

namespace qv::platform {

enum class NewFilePlace : std::uint8_t {
    Free,           // nothing at the path, and its parent is a folder
    Taken,          // something is at the path itself (a file, a folder, a link, anything)
    FolderMissing,  // no parent (a root or a bare name), or the parent is not a readable folder
};

NewFilePlace inspect_new_file_place(const std::filesystem::path& path);

}  // namespace qv::platform
