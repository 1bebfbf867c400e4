/*
 * Turns each outcome of reading a record into one alternative of a variant. The path's attributes
 * are checked first, then the file is opened and read by a reader that checks kind and size again,
 * because the path may change in between. The two public functions differ only in the flag that
 * decides what a folder becomes.
 */
#include "platform/small_record_file.h"

#include <cerrno>
#include <system_error>

#include "platform/regular_file.h"

namespace qv::platform {
namespace {

SmallRecordRead read_whole(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    std::error_code ec;
    // A folder gets the system's "is a directory" message here, because the reader below would
    // report it only as not a regular file.
    if (std::filesystem::is_directory(path, ec)) {
        return RecordReadFailed{std::error_code(EISDIR, std::generic_category()).message()};
    }
    // Read through the descriptor: a disk error part way is a damaged record, never an exception.
    auto read = read_regular_file_whole(path, max_bytes);
    if (read) return RecordText{std::move(*read)};
    switch (read.error().kind) {
        case WholeFileErrorKind::NotRegularFile: return RecordNotRegularFile{};
        case WholeFileErrorKind::TooLarge: return RecordTooLarge{};
        case WholeFileErrorKind::Io: break;
    }
    return RecordReadFailed{std::error_code(read.error().code, std::generic_category()).message()};
}

SmallRecordRead read_checked(const std::filesystem::path& path, std::uintmax_t max_bytes, bool folders_are_read) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) {
        // A missing path may show up as this error or as the not_found type below; both end as
        // RecordMissing, apart from real stat failures.
        if (ec == std::errc::no_such_file_or_directory) return RecordMissing{};
        return RecordStatFailed{ec.message()};
    }
    if (status.type() == std::filesystem::file_type::not_found) return RecordMissing{};
    if (status.type() == std::filesystem::file_type::directory) {
        if (folders_are_read) return read_whole(path, max_bytes);
        return RecordNotRegularFile{};
    }
    if (status.type() != std::filesystem::file_type::regular) return RecordNotRegularFile{};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return RecordStatFailed{ec.message()};
    // A file of exactly max_bytes is still accepted.
    if (size > max_bytes) return RecordTooLarge{};
    // The file may have grown between the size check and the read; the read stops past the cap.
    return read_whole(path, max_bytes);
}

}  // namespace

SmallRecordRead read_small_record_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    return read_checked(path, max_bytes, false);
}

SmallRecordRead read_small_record_file_reporting_folders(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    return read_checked(path, max_bytes, true);
}

}  // namespace qv::platform
