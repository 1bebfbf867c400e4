#include "platform/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/utf8.h"
#include "platform/io_error.h"
#include "platform/unique_fd.h"

namespace qv::platform {
namespace {

std::string with_system_error(const std::filesystem::path& path, int code) {
    return path.string() + ": " + IoError::from_errno(code).text();
}

std::string too_large(const std::filesystem::path& path) { return path.string() + " is larger than 16 MiB"; }

std::string not_regular(const std::filesystem::path& path) { return path.string() + " is not a regular file"; }

}  // namespace

Result<std::string, std::string> read_text_file_limited(const std::filesystem::path& path) {
    // A symbolic link is followed to its file, as any program reads a file it is named: a BSDL
    // library linked into a project folder is read. What it leads to must be a regular file.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return err(with_system_error(path, errno));
    if (!S_ISREG(info.st_mode)) return err(not_regular(path));
    if (static_cast<std::uint64_t>(info.st_size) > kTextFileLimitBytes) return err(too_large(path));

    // O_NONBLOCK: should a FIFO be swapped in after the check, opening it must not hang; what
    // was opened is checked again below.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) return err(with_system_error(path, errno));
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) return err(with_system_error(path, errno));
    if (!S_ISREG(opened.st_mode)) return err(not_regular(path));

    std::string text;
    text.resize(std::min<std::uint64_t>(static_cast<std::uint64_t>(opened.st_size), kTextFileLimitBytes) + 1);
    std::size_t filled = 0;
    while (true) {
        if (filled == text.size()) {
            if (text.size() > kTextFileLimitBytes) return err(too_large(path));
            text.resize(std::min(text.size() * 2 + 4096, kTextFileLimitBytes + 1));
        }
        const ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return err(with_system_error(path, errno));
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > kTextFileLimitBytes) return err(too_large(path));
    text.resize(filled);
    if (!base::is_valid_utf8(text)) return err(path.string() + ": stream did not contain valid UTF-8");
    return text;
}

}  // namespace qv::platform