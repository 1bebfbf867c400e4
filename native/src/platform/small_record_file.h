#pragma once
// Reads a small per-user record file: the size is checked from the file's attributes before
// anything is read, so an oversized or odd entry is never loaded.

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace qv::platform {

struct RecordMissing {};
struct RecordStatFailed { std::string os_error; };
struct RecordNotRegularFile {};
struct RecordTooLarge {};
struct RecordReadFailed { std::string os_error; };
struct RecordText { std::string text; };

using SmallRecordRead =
    std::variant<RecordMissing, RecordStatFailed, RecordNotRegularFile, RecordTooLarge, RecordReadFailed, RecordText>;

// Follows links. A folder is reported as RecordNotRegularFile without reading.
SmallRecordRead read_small_record_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

// Like the above, but a folder is handed to the reader so that its read error is reported
// (the acceptance record reports a folder as unreadable rather than as invalid).
SmallRecordRead read_small_record_file_reporting_folders(const std::filesystem::path& path, std::uintmax_t max_bytes);

}  // namespace qv::platform