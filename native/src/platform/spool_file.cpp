/*
 * Keeps scratch data in a file reached only through its open stream, so closing the stream gives
 * the space back. Writes go through stdio and reads through the descriptor, and a failed append or
 * read stores the errno that error() reports.
 */
#include "platform/spool_file.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "platform/regular_file.h"

namespace qv::platform {

Result<SpoolFile, IoError> SpoolFile::create(const std::filesystem::path& folder) {
    // An empty folder means the current directory.
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        // File systems without nameless files: a unique name, removed at once.
        std::string name = (where / ".spool-XXXXXX").string();
        // mkostemp writes the chosen name over the X's in place, so the unlink below removes the
        // file just made.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return err(IoError::from_errno(errno));
        ::unlink(name.c_str());
    }
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        // Saved first, because close may change errno.
        const int code = errno;
        ::close(fd);
        return err(IoError::from_errno(code));
    }
    return SpoolFile(file);
}

bool SpoolFile::append(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return true;
    if (std::fseek(file_.get(), 0, SEEK_END) != 0 || std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
        errno_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool SpoolFile::read_at(std::uint64_t offset, std::span<std::uint8_t> into) {
    // Appended bytes may still sit in the stream's buffer, where a read through the descriptor
    // would miss them.
    if (std::fflush(file_.get()) != 0) {
        errno_ = errno;
        return false;
    }
    if (!read_file_at(file_.get(), offset, into)) {
        errno_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

}  // namespace qv::platform
