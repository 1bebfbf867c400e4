#pragma once
// Leftovers named after the process that made them: whether that process still runs, so that a
// later run can clear what a killed one left behind and never touch a live one's files.
//
// A process id only means something inside its own process namespace: a run started in another
// one (a container or sandbox sharing /tmp) sees every id of ours as gone. So a maker also holds
// a lock on what it made for as long as it lives, and a leftover is cleared only when its named
// process is gone and nobody holds that lock.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/unique_fd.h"

namespace qv::platform {

// True while a process with this id exists (also one of another user); false once it is gone.
bool process_exists(std::uint64_t pid);

// The process id at the start of `text`: decimal digits ended by "-" ("1234-abc" gives 1234).
std::optional<std::uint64_t> leading_process_id(std::string_view text);

// A leftover whose maker is gone: the id names no running process and is not this process's.
bool owner_is_gone(std::uint64_t pid);

// Marks the folder or file open at `fd`, just made at `path`, as in use for as long as `fd` stays
// open. False when a sweep removed or replaced it before the mark took hold: make another.
bool hold_as_owner(int fd, const std::filesystem::path& path);

// The leftover at `path` (a folder when `folder`), held so that no maker can take it while it is
// removed; nothing when a live maker holds it or it cannot be opened without following a link.
// Call it only for a leftover whose named process is gone.
std::optional<UniqueFd> take_abandoned(const std::filesystem::path& path, bool folder);

}  // namespace qv::platform
