#pragma once
// Leftovers named after the process that made them: whether that process still runs, so that a
// later run can clear what a killed one left behind and never touch a live one's files.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv::platform {

// True while a process with this id exists (also one of another user); false once it is gone.
bool process_exists(std::uint64_t pid);

// The process id at the start of `text`: decimal digits ended by "-" ("1234-abc" gives 1234).
std::optional<std::uint64_t> leading_process_id(std::string_view text);

// A leftover whose maker is gone: the id names no running process and is not this process's.
bool owner_is_gone(std::uint64_t pid);

}  // namespace qv::platform
