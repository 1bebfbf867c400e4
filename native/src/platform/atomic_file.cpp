#include "platform/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <utility>
#include <string>

#include "platform/owner_process.h"

namespace qv::platform {

namespace {

constexpr std::size_t kFileBuffer = 8192;

constexpr std::string_view kWritingMark = ".writing-";

// ".<name>.writing-<pid>-<unique>", with the name cut short where the whole would pass the file
// system's limit on one name; the target keeps its name. The writer's id lets a later save
// clear what a killed one left.
std::string temporary_name(const std::string& target_name, const std::string& unique) {
    const std::string suffix = std::string(kWritingMark) + std::to_string(::getpid()) + "-" + unique;
    const std::size_t room = kMaxFileNameBytes - 1 - suffix.size();
    return "." + target_name.substr(0, room) + suffix;
}

// Removes the temporaries of earlier writes of `target` whose writer is gone: our own regular
// files only, never a live process's.
void sweep_stale_temporaries(const std::filesystem::path& target) {
    const std::string dotted = "." + target.filename().string();
    const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t mark = name.rfind(kWritingMark);
        if (mark == std::string::npos || mark < 2 || !dotted.starts_with(std::string_view(name).substr(0, mark))) continue;
        const auto pid = leading_process_id(std::string_view(name).substr(mark + kWritingMark.size()));
        if (!pid || !owner_is_gone(*pid)) continue;
        struct stat info {};
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (const auto taken = take_abandoned(it->path(), false)) ::unlink(it->path().c_str());
    }
}

// Opens a new file that nothing else has had a chance to be: never an existing file, never
// through a symbolic link.
std::FILE* create_exclusive(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    // Held while it is written, so that a sweep from another process namespace leaves it alone;
    // one that took it first has removed it: another name is tried.
    if (!hold_as_owner(fd, path)) {
        ::close(fd);
        errno = EEXIST;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int code = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = code;
    }
    return file;
}

}  // namespace

Result<AtomicFile, IoError> AtomicFile::create(const std::filesystem::path& target, ExistingTarget existing) {
    static std::atomic<std::uint64_t> counter{0};
    sweep_stale_temporaries(target);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path temporary =
            target.parent_path() / temporary_name(target.filename().string(), std::to_string(random()) + "-" +
                                                                              std::to_string(counter.fetch_add(1)));
        // Listed before it exists, so that a signal the moment after it is made still finds it.
        InterruptCleanupEntry cleanup(temporary);
        if (std::FILE* f = create_exclusive(temporary)) {
            std::setvbuf(f, nullptr, _IOFBF, kFileBuffer);
            TemporaryListing listing = list_temporary(temporary);
            return AtomicFile(f, std::move(temporary), target, existing, std::move(cleanup), std::move(listing));
        }
        if (errno != EEXIST) break;
    }
    return err(IoError::from_errno(errno));
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      existing_(other.existing_),
      committed_(std::exchange(other.committed_, true)),
      write_errno_(other.write_errno_),
      cleanup_(std::move(other.cleanup_)),
      listing_(std::move(other.listing_)) {}

AtomicFile::~AtomicFile() {
    if (!committed_) discard();
}

void AtomicFile::discard() {
    if (file_) std::fclose(std::exchange(file_, nullptr));
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    cleanup_.release();
    listing_.remove();
    committed_ = true;  // nothing is left to clean up
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes) {
    if (!file_) return false;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size()) return true;
    write_errno_ = errno != 0 ? errno : EIO;
    return false;
}

bool AtomicFile::write(std::string_view bytes) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool AtomicFile::overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (!file_) return false;
    errno = 0;
    const bool placed = std::fflush(file_) == 0 && ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                        std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0;
    const int code = errno;
    // Later writes go on at the end whatever happened.
    const bool back = ::fseeko(file_, 0, SEEK_END) == 0;
    if (placed && back) return true;
    write_errno_ = code != 0 ? code : EIO;
    return false;
}

Status<IoError> AtomicFile::commit() {
    if (!file_) return err(IoError::from_errno(EBADF));
    // Flushed to the disk before the rename, so a crash never leaves the target half written.
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) {
        const int code = errno;
        discard();
        return err(IoError::from_errno(code));
    }
    if (std::fclose(std::exchange(file_, nullptr)) != 0) {
        const int code = errno;
        discard();
        return err(IoError::from_errno(code));
    }
    if (auto published = publish(); !published) {
        discard();
        return published;
    }
    cleanup_.release();
    listing_.remove();
    committed_ = true;
    return ok_unit();
}

Status<IoError> AtomicFile::publish() {
    if (existing_ == ExistingTarget::Replace) {
        std::error_code ec;
        std::filesystem::rename(temporary_, target_, ec);
        if (ec) return err(IoError::from_errno(ec.value()));
        return ok_unit();
    }
    // One step that fails when anything (even a dangling link) is at the target.
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return ok_unit();
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return err(IoError::from_errno(errno));
    // A file system without that rename: a hard link is just as exclusive; the temporary goes after.
    if (::link(temporary_.c_str(), target_.c_str()) != 0) return err(IoError::from_errno(errno));
    ::unlink(temporary_.c_str());
    return ok_unit();
}

Status<IoError> replace_file_contents(const std::filesystem::path& target, std::string_view bytes, ExistingTarget existing) {
    auto file = AtomicFile::create(target, existing);
    if (!file) return err(std::move(file.error()));
    if (!file->write(bytes)) return err(IoError::from_errno(errno));
    return file->commit();
}

}  // namespace qv::platform
