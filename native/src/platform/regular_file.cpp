#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace qv::platform {

Result<UniqueFile, IoError> open_regular_file_for_reading(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) return err(IoError::from_errno(errno));
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) return err(IoError::from_errno(errno));
    if (!S_ISREG(opened.st_mode)) return err(IoError::custom(kNotRegularFileText));
    // Reads of a regular file do not block either way; clear the flag so stdio sees a plain file.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd.get(), "rb");
    if (!file) return err(IoError::from_errno(errno));
    fd.release();
    return UniqueFile(file);
}

std::uint64_t open_file_size(std::FILE* file) {
    struct stat info {};
    return ::fstat(::fileno(file), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool read_file_at(std::FILE* file, std::uint64_t offset, std::span<std::uint8_t> into) {
    const int fd = ::fileno(file);
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t got = ::pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::string open_failure_text(const IoError& error) {
    return error.message.empty() ? system_error_text(error.code) : error.message;
}

}  // namespace qv::platform
