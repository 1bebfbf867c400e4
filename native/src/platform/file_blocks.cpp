/*
 * Opens a path, checks the type on the open descriptor, then hands over the bytes of each read
 * until one returns 0. The caller's buffer is reused, so a block's contents hold only until the
 * next read.
 */
#include "platform/file_blocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace qv::platform {

Status<IoError> read_file_blocks(const std::filesystem::path& path, std::span<unsigned char> buffer,
                                 const std::function<void(std::span<const unsigned char>)>& each) {
    // O_NONBLOCK keeps the open of a pipe without a writer from waiting, so the type check below
    // can refuse it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.valid()) return err(IoError::from_errno(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return err(IoError::from_errno(errno));
    if (!S_ISREG(info.st_mode)) return err(IoError::from_errno(EINVAL));
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return err(IoError::from_errno(errno));
        }
        if (got == 0) return ok_unit();
        each(buffer.first(static_cast<std::size_t>(got)));
    }
}

}  // namespace qv::platform
