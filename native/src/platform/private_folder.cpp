/*
 * Creates a folder or adopts the one at the path, then judges it through an open descriptor, so
 * the folder whose owner and mode are checked is the one whose mode is changed. The order is
 * parents, mkdir, open, fstat, fchmod, and the first failure ends the call with its reason.
 */
#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"
#include "platform/user_dirs.h"

namespace qv::platform {

Status<IoError> ensure_private_folder(const std::filesystem::path& folder) {
    if (auto parents = create_private_dirs(folder.parent_path()); !parents) return parents;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return err(IoError::from_errno(errno));
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        const int code = errno;
        if (code != ELOOP && code != ENOTDIR) return err(IoError::from_errno(code));
        // Both codes come for a link, depending on the system: look at the entry itself.
        struct stat entry {};
        if (::lstat(folder.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode))
            return err(IoError::custom(folder.string() + " is a symbolic link", ELOOP));
        return err(IoError::custom(folder.string() + " is not a folder", ENOTDIR));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return err(IoError::from_errno(errno));
    if (info.st_uid != ::geteuid()) return err(IoError::custom(folder.string() + " belongs to another user", EPERM));
    // Only the nine permission bits are compared: 0755 gives 0755 and is set to 0700, while 01700
    // gives 0700 and stays.
    if ((info.st_mode & 0777) != 0700 && ::fchmod(fd.get(), 0700) != 0) return err(IoError::from_errno(errno));
    return ok_unit();
}

}  // namespace qv::platform
