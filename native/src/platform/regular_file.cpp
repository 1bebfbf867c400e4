/*
 * Opens files without waiting and judges them by what the descriptor reports. One route hands the
 * checked descriptor to a stdio stream, which the size and positioned-read helpers later query
 * through fileno; the other skips stdio and collects the content in a string under a byte cap.
 * Failures are returned as values or as false.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/unique_fd.h"

namespace qv::platform {

Result<UniqueFile, IoError> open_regular_file_for_reading(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open of a FIFO with no writer from waiting. O_NOCTTY keeps a terminal
    // from becoming the controlling one before the kind check below refuses it.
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
    // The stream owns the descriptor from here on, so the guard must let go or it would be closed
    // twice. When fdopen fails, the guard still holds it.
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
        // pread may deliver less than asked, so each pass goes on from `done`: for 100 bytes at
        // offset 40, a first result of 60 leads to a request for 40 bytes at offset 100.
        const ssize_t got = ::pread(fd, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the file. The buffer may then be partly filled, so its content counts
        // only when the result is true.
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::string open_failure_text(const IoError& error) {
    return error.message.empty() ? system_error_text(error.code) : error.message;
}

std::string WholeFileError::text() const {
    switch (kind) {
        case WholeFileErrorKind::NotRegularFile: return kNotRegularFileText;
        case WholeFileErrorKind::TooLarge: return "larger than the size limit";
        case WholeFileErrorKind::Io: break;
    }
    return system_error_text(code);
}

Result<std::string, WholeFileError> read_regular_file_whole(const std::filesystem::path& path, std::uint64_t max_bytes) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) return err(WholeFileError{WholeFileErrorKind::Io, errno});
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) return err(WholeFileError{WholeFileErrorKind::Io, errno});
    if (!S_ISREG(opened.st_mode)) return err(WholeFileError{WholeFileErrorKind::NotRegularFile, 0});
    if (static_cast<std::uint64_t>(opened.st_size) > max_bytes) return err(WholeFileError{WholeFileErrorKind::TooLarge, 0});

    // One byte past the cap tells a file at the cap from one beyond it.
    const std::uint64_t wanted = max_bytes + 1;
    std::string text;
    // One byte more than the reported size lets a file of unchanged size reach the zero read that
    // ends the loop without growing the buffer: 10 reported bytes under a cap of 100 give 11.
    text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(opened.st_size), max_bytes) + 1));
    std::size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() >= wanted) return err(WholeFileError{WholeFileErrorKind::TooLarge, 0});
            // Only a file longer than it reported gets here. A reported size of 0 starts with 1
            // byte and grows to 4098, or to `wanted` if that is less.
            text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{text.size()} * 2 + 4096, wanted)));
        }
        const ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return err(WholeFileError{WholeFileErrorKind::Io, errno});
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > max_bytes) return err(WholeFileError{WholeFileErrorKind::TooLarge, 0});
    text.resize(filled);
    return text;
}

}  // namespace qv::platform
