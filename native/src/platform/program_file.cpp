#include "platform/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qv::platform {

Result<UniqueFd, IoError> create_program_file(const std::filesystem::path& path) {
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0700));
    if (!fd.valid()) return err(IoError::from_errno(errno));
    // An older file of that name may have had other permission bits.
    if (::fchmod(fd.get(), 0700) != 0) return err(IoError::from_errno(errno));
    return fd;
}

Status<IoError> finish_program_file(UniqueFd file) {
    if (::fsync(file.get()) != 0) return err(IoError::from_errno(errno));
    if (::close(file.release()) != 0) return err(IoError::from_errno(errno));
    return ok_unit();
}

}  // namespace qv::platform
