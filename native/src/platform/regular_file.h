#pragma once
// Opens a file that is about to be read whole. The open never blocks: a FIFO or a device swapped
// in after the caller's checks is refused instead of waited on, and the kind is checked on the
// open descriptor, so what is read is what was checked.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

inline constexpr const char* kNotRegularFileText = "not a regular file";

// The open file, or the system's error; a path that is not a regular file fails with
// kNotRegularFileText.
Result<UniqueFile, IoError> open_regular_file_for_reading(const std::filesystem::path& path);

// The size of an open file in bytes; 0 when it cannot be told.
std::uint64_t open_file_size(std::FILE* file);

// Reads exactly `into.size()` bytes of an open file from `offset`, leaving its stream position
// alone, so several threads may read one file at once; false at the end of the file or on error.
bool read_file_at(std::FILE* file, std::uint64_t offset, std::span<std::uint8_t> into);

// The failure's sentence as loads keep it for diagnostics: the system's message, or ours.
std::string open_failure_text(const IoError& error);

enum class WholeFileErrorKind : std::uint8_t { NotRegularFile, TooLarge, Io };

// Why a whole-file read failed: "not a regular file", "larger than the size limit", or the
// system's message for `code`.
struct WholeFileError {
    WholeFileErrorKind kind = WholeFileErrorKind::Io;
    int code = 0;  // errno, for Io
    std::string text() const;
};

// A whole regular file (links followed), read straight from its descriptor and never more than
// `max_bytes`: a failing read is an error value, not a stream exception, and a file that grows
// or reports no size (as /proc files do) still stops at the cap.
Result<std::string, WholeFileError> read_regular_file_whole(const std::filesystem::path& path, std::uint64_t max_bytes);

}  // namespace qv::platform
