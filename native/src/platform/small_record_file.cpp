#include "platform/small_record_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

namespace qv::platform {
namespace {

SmallRecordRead read_whole(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return RecordReadFailed{std::error_code(EISDIR, std::generic_category()).message()};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return RecordReadFailed{std::error_code(errno ? errno : EIO, std::generic_category()).message()};
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return RecordReadFailed{std::error_code(EIO, std::generic_category()).message()};
    return RecordText{std::move(text)};
}

SmallRecordRead read_checked(const std::filesystem::path& path, std::uintmax_t max_bytes, bool folders_are_read) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory) return RecordMissing{};
        return RecordStatFailed{ec.message()};
    }
    if (status.type() == std::filesystem::file_type::not_found) return RecordMissing{};
    if (status.type() == std::filesystem::file_type::directory) {
        if (folders_are_read) return read_whole(path);
        return RecordNotRegularFile{};
    }
    if (status.type() != std::filesystem::file_type::regular) return RecordNotRegularFile{};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return RecordStatFailed{ec.message()};
    if (size > max_bytes) return RecordTooLarge{};
    auto read = read_whole(path);
    // The file may have grown between the size check and the read.
    if (auto* text = std::get_if<RecordText>(&read); text && text->text.size() > max_bytes) return RecordTooLarge{};
    return read;
}

}  // namespace

SmallRecordRead read_small_record_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    return read_checked(path, max_bytes, false);
}

SmallRecordRead read_small_record_file_reporting_folders(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    return read_checked(path, max_bytes, true);
}

}  // namespace qv::platform