#pragma once
// Reading a local CPU BSDL before the strict reader sees it: a regular file of at most 16 MiB
// holding UTF-8, or why not.

#include "base/result.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv::app {

enum class CpuBsdlFileError : std::uint8_t {
    CannotOpen,
    NotRegularOrTooLarge,
    ReadFailed,  // a read error, or the file grew past 16 MiB after it was opened
    NotUtf8,
};

// The whole text. Whatever was read of a refused file is zero-filled before it is released.
Result<std::string, CpuBsdlFileError> read_cpu_bsdl_file(const std::filesystem::path& path);

}  // namespace qv::app
