/*
 * Copies one file's bytes into another through a 64 KiB buffer, after checking both open
 * descriptors. The type checks come before the truncation, so a target they refuse keeps its
 * contents; after the truncation a failure can leave the target empty or partly written.
 */
#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/unique_fd.h"

namespace qv::platform {

Status<IoError> copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    UniqueFd source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
    if (!source.valid()) return err(IoError::from_errno(errno));
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) return err(IoError::from_errno(errno));
    if (!S_ISREG(info.st_mode)) return err(IoError::from_errno(EINVAL));

    // A link at the target (a planted backup name) would send the copy elsewhere; a pipe would
    // never take it. O_NONBLOCK only keeps the open of such an entry from waiting.
    UniqueFd target(::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, info.st_mode & 0777));
    if (!target.valid()) return err(IoError::from_errno(errno));
    struct stat target_info {};
    if (::fstat(target.get(), &target_info) != 0) return err(IoError::from_errno(errno));
    if (!S_ISREG(target_info.st_mode)) return err(IoError::from_errno(EINVAL));
    // Truncating here rather than with O_TRUNC in the open means the target's type is known before
    // its contents are dropped.
    if (::ftruncate(target.get(), 0) != 0) return err(IoError::from_errno(errno));
    // The mode given to open counts only for a new file and is reduced by the umask: 0775 under
    // umask 022 becomes 0755. This sets the source's bits in both cases.
    if (::fchmod(target.get(), info.st_mode & 0777) != 0) return err(IoError::from_errno(errno));

    std::vector<char> buffer(64 * 1024);
    while (true) {
        const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return err(IoError::from_errno(errno));
        }
        if (got == 0) break;
        std::size_t written = 0;
        while (written < static_cast<std::size_t>(got)) {
            // A write may take less than asked: if 40000 of 65536 bytes go out, the next round
            // starts at 40000 with 25536 left.
            const ssize_t put = ::write(target.get(), buffer.data() + written, static_cast<std::size_t>(got) - written);
            if (put < 0) {
                if (errno == EINTR) continue;
                return err(IoError::from_errno(errno));
            }
            written += static_cast<std::size_t>(put);
        }
    }
    if (::fsync(target.get()) != 0) return err(IoError::from_errno(errno));
    // Giving up ownership first lets the result of close be checked and avoids a second close by
    // the destructor.
    if (::close(target.release()) != 0) return err(IoError::from_errno(errno));
    return ok_unit();
}

}  // namespace qv::platform
