#pragma once
// A private temporary folder per user for scripts and caches, never a predictable name in a
// shared /tmp.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/io_error.h"
#include "platform/unique_fd.h"

namespace qv::platform {

// The process's private folder (mode 0700, owned by this user), created with mkdtemp under
// $TMPDIR when that names a folder, else under /tmp, named "quellmar-vorn-<pid>-XXXXXX".
// Created on the first call; later calls return the same folder.
Result<std::filesystem::path, std::string> private_temp_dir();

// The private folder, if this process has made it; never makes one.
std::optional<std::filesystem::path> current_private_temp_dir();

// Removes the process's private folder with whatever is left in it, when the program ends and
// nothing uses it any more; a later call of private_temp_dir makes a new one.
void remove_private_temp_dir();

// Removes the private folders (with their cache blocks and scripts) that earlier runs left in
// the temporary folder, or in $XDG_RUNTIME_DIR where earlier versions made them, when they were
// killed: only this user's private folders whose named process is gone, with the half-written
// files they list beside their targets (temporary_listing.h). Returns how many folders went.
std::size_t sweep_stale_private_dirs();
std::size_t sweep_stale_private_dirs_in(const std::filesystem::path& base);

// A new private folder under `base` (mkdtemp with `name_prefix` + six random characters), with
// owner and mode checked after creation.
Result<std::filesystem::path, std::string> make_private_dir(const std::filesystem::path& base,
                                                           std::string_view name_prefix);

struct PrivateFile {
    std::filesystem::path path;
    UniqueFd fd;  // open for reading and writing
};

// A new file in `dir` named `name_prefix` + random text + `suffix`, opened with
// O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600.
Result<PrivateFile, std::string> create_private_file(const std::filesystem::path& dir, std::string_view name_prefix,
                                                     std::string_view suffix);

// A new file at exactly `path`, opened with O_CREAT|O_EXCL|O_NOFOLLOW and mode 0600: an existing
// file (or link) there is refused, never overwritten.
Result<UniqueFd, std::string> create_new_private_file_at(const std::filesystem::path& path);

// Writes `bytes` to the new private file, syncs it and renames it over `target`; on a failure
// the private file is removed and `target` is left as it was.
Status<IoError> publish_private_file(PrivateFile& file, std::string_view bytes, const std::filesystem::path& target);

}  // namespace qv::platform