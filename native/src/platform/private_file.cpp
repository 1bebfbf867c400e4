/*
 * Creates or restricts files and folders so that only their owner has access, and fills buffers
 * with random bytes from the kernel. Both file functions refuse a symbolic link as the last path
 * component, then work on the open descriptor, so the mode lands on the very file they opened.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace qv::platform {

Status<IoError> write_private_file(const std::filesystem::path& path, std::string_view bytes) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) return err(IoError::from_errno(errno));
    // The mode given to open applies only to a file it creates; an existing one keeps its own, so
    // it is set here before any byte is written.
    if (::fchmod(fd.get(), 0600) != 0) return err(IoError::from_errno(errno));
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd.get(), bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 sets no errno, so it is reported as EIO instead of looping forever.
        if (written <= 0) return err(IoError::from_errno(written < 0 ? errno : EIO));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // close can still report a failed write; releasing first leaves this call as the only close.
    if (::close(fd.release()) != 0) return err(IoError::from_errno(errno));
    return ok_unit();
}

Status<IoError> make_file_private(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, which the type check then
    // refuses.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return err(IoError::from_errno(errno));
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return err(IoError::from_errno(errno));
    if (!S_ISREG(info.st_mode)) return err(IoError::from_errno(EINVAL));
    // The mask includes the setuid, setgid and sticky bits, so 04600 is reset too.
    if ((info.st_mode & 07777) != 0600 && ::fchmod(fd.get(), 0600) != 0) return err(IoError::from_errno(errno));
    return ok_unit();
}

Status<IoError> make_folder_private(const std::filesystem::path& folder) {
    if (::chmod(folder.c_str(), 0700) != 0) return err(IoError::from_errno(errno));
    return ok_unit();
}

bool fill_secure_random(std::span<unsigned char> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        // getrandom may return fewer bytes than asked, so the loop continues after what is already
        // filled.
        const ssize_t got = ::getrandom(buffer.data() + filled, buffer.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace qv::platform
