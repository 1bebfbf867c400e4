#include "platform/atomic_file.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <utility>
#include <string>

namespace qv::platform {

namespace {

constexpr std::size_t kFileBuffer = 8192;

// ".<name>.writing-<unique>", with the name cut short where the whole would pass the file
// system's limit on one name; the target keeps its name.
std::string temporary_name(const std::string& target_name, const std::string& unique) {
    const std::string suffix = ".writing-" + unique;
    const std::size_t room = kMaxFileNameBytes - 1 - suffix.size();
    return "." + target_name.substr(0, room) + suffix;
}

}  // namespace

Result<AtomicFile, IoError> AtomicFile::create(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path temporary =
            target.parent_path() / temporary_name(target.filename().string(), std::to_string(random()) + "-" +
                                                                              std::to_string(counter.fetch_add(1)));
        if (std::FILE* f = std::fopen(temporary.c_str(), "wbx")) {
            std::setvbuf(f, nullptr, _IOFBF, kFileBuffer);
            return AtomicFile(f, std::move(temporary), target);
        }
        if (errno != EEXIST) break;
    }
    return err(IoError::from_errno(errno));
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      temporary_(std::move(other.temporary_)),
      target_(std::move(other.target_)),
      committed_(std::exchange(other.committed_, true)) {}

AtomicFile::~AtomicFile() {
    if (!committed_) discard();
}

void AtomicFile::discard() {
    if (file_) std::fclose(std::exchange(file_, nullptr));
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    committed_ = true;  // nothing is left to clean up
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes) {
    return file_ && std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool AtomicFile::write(std::string_view bytes) {
    return write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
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
    std::error_code ec;
    std::filesystem::rename(temporary_, target_, ec);
    if (ec) {
        discard();
        return err(IoError::from_errno(ec.value()));
    }
    committed_ = true;
    return ok_unit();
}

Status<IoError> replace_file_contents(const std::filesystem::path& target, std::string_view bytes) {
    auto file = AtomicFile::create(target);
    if (!file) return err(std::move(file.error()));
    if (!file->write(bytes)) return err(IoError::from_errno(errno));
    return file->commit();
}

}  // namespace qv::platform
