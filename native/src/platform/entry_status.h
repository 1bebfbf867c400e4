#pragma once
// What a path names, looked at without following a final symbolic link.

#include <filesystem>
#include <optional>

namespace qv::platform {

struct EntryStatus {
    bool folder = false;
    bool symbolic_link = false;
    bool regular = false;
    bool executable = false;  // some execute bit (owner, group or others) is set
};

// Nothing when the entry is missing or cannot be examined.
std::optional<EntryStatus> entry_status(const std::filesystem::path& path);

}  // namespace qv::platform
