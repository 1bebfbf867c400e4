/*
 * Descends a relative path holding one open folder at a time, so each name is looked up in the
 * folder just opened and not through the whole path again. The base is opened by its path, links
 * included; the parts below it go through mkdirat and openat. The path text built alongside serves
 * only the error messages.
 */
#include "platform/folder_chain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"
#include "platform/user_dirs.h"

namespace qv::platform {

Status<IoError> walk_real_folders(const std::filesystem::path& base, const std::filesystem::path& relative,
                                  MissingFolders missing) {
    if (missing == MissingFolders::Create) {
        if (auto made = create_private_dirs(base); !made) return made;
    }
    UniqueFd folder(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return err(IoError::from_errno(errno));
    std::filesystem::path reached = base;
    for (const auto& part : relative) {
        // Parts are checked as the walk reaches them: for "a/../b" with Create, folder a is
        // already made when the call fails with EINVAL. A trailing slash gives an empty last part,
        // refused too.
        if (part.empty() || part == "." || part == ".." || part == "/") return err(IoError::from_errno(EINVAL));
        reached /= part;
        // EEXIST is no failure yet: the open below decides whether the entry is a real folder.
        if (missing == MissingFolders::Create && ::mkdirat(folder.get(), part.c_str(), 0700) != 0 && errno != EEXIST)
            return err(IoError::from_errno(errno));
        // Opened relative to the folder already checked, so no step can be swapped for a link.
        UniqueFd next(::openat(folder.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            const int code = errno;
            if (code != ELOOP && code != ENOTDIR) return err(IoError::from_errno(code));
            // Both codes come for a link, depending on the system: look at the entry itself.
            struct stat info {};
            if (::fstatat(folder.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
                return err(IoError::custom(reached.string() + " is a symbolic link", ELOOP));
            return err(IoError::custom(reached.string() + " is not a folder", ENOTDIR));
        }
        folder = std::move(next);
    }
    return ok_unit();
}

}  // namespace qv::platform
