#pragma once
// File steps shared by the install hand-over and the apply step: target validation, file
// digests and copy-then-verify.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "base/result.h"
#include "platform/io_error.h"
#include "updater/update_error.h"

namespace qv::updater {

using FileDigest = std::array<std::uint8_t, 32>;

// Where programs end in ".exe" that suffix marks a program file; elsewhere the execute
// permission does, and an installed copy of this program carries its fixed name.
#ifdef _WIN32
inline constexpr bool kTargetsNeedExeExtension = true;
#else
inline constexpr bool kTargetsNeedExeExtension = false;
#endif
inline constexpr std::string_view kInstalledProgramName = "quellmar-vorn";

// True when the text after the last dot of `file_name` (a dot that is not the first character)
// is "exe" in any letter case.
bool has_exe_extension(std::string_view file_name);

// A program file: absolute, existing, neither a folder nor a symbolic link, and named ".exe"
// where programs are, else a regular file with an execute permission bit. Otherwise
// InvalidArguments. The running new version must pass it.
Status<UpdateError> validate_program_file(const std::filesystem::path& path);

// What an update may replace: a program file that is an installed copy of this program (named
// "quellmar-vorn" where programs carry no suffix; otherwise InvalidArguments) whose contents are
// this program's image (otherwise NotInstalledCopy).
Status<UpdateError> validate_update_target(const std::filesystem::path& path);

// True when both paths lead to one file (same device and inode), however they are written:
// "..", repeated slashes and hard links included. False when either cannot be examined.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// SHA-256 of the whole file read in 64 KiB blocks, never through a link; WriteFailed on an open
// or read failure.
Result<FileDigest, UpdateError> sha256_file(const std::filesystem::path& path);

// The backup beside the target: the target's file name with ".previous.exe" appended.
std::filesystem::path backup_path_for(const std::filesystem::path& target);

using CopyFileFn = std::function<Status<platform::IoError>(const std::filesystem::path& from,
                                                           const std::filesystem::path& to)>;

// Digests the source, copies it over the destination (BackupFailed when the copy fails),
// digests the destination; VerificationFailed when the digests differ.
Status<UpdateError> backup_and_verify(const std::filesystem::path& source, const std::filesystem::path& destination,
                                      const CopyFileFn& copy);
Status<UpdateError> backup_and_verify(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace qv::updater