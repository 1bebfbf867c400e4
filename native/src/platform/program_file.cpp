/*
 * Replaces whatever entry is at a path with a fresh owner-only executable file, hands the open
 * descriptor to the caller for writing, and takes it back to flush and close.
 */
#include "platform/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qv::platform {

Result<UniqueFd, IoError> create_program_file(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return err(IoError::from_errno(errno));
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0700));
    if (!fd.valid()) return err(IoError::from_errno(errno));
    // The process's umask may have taken bits the program needs to be started.
    if (::fchmod(fd.get(), 0700) != 0) return err(IoError::from_errno(errno));
    return fd;
}

Status<IoError> finish_program_file(UniqueFd file) {
    if (::fsync(file.get()) != 0) return err(IoError::from_errno(errno));
    // release() gives up ownership first, so the descriptor is closed once and the result of close
    // can be reported.
    if (::close(file.release()) != 0) return err(IoError::from_errno(errno));
    return ok_unit();
}

}  // namespace qv::platform
