#pragma once
// Which path texts an agent may name for files: absolute paths on the local disks only.
// Windows accepts a drive path (C:\dir or C:/dir) and refuses shares, device and verbatim
// paths; POSIX accepts a path that starts with "/". The rule in force is this platform's.
// On every platform a path with a control character is refused: a NUL would cut the name short
// at the system call (run\0.qm writes "run"), and the others are never part of a real name.

#include <cstdint>
#include <string_view>

namespace qv::agent {

enum class LocalPathVerdict : std::uint8_t { Accepted, NotAbsolute, NotLocalDrive, ControlCharacter };

LocalPathVerdict windows_local_path_verdict(std::string_view trimmed);
LocalPathVerdict posix_local_path_verdict(std::string_view trimmed);
// The rule of the platform the program runs on.
LocalPathVerdict local_path_verdict(std::string_view trimmed);

}  // namespace qv::agent
