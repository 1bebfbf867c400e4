/*
 * Maps a regular file read-only and hands the mapping to a move-only object that unmaps it when
 * destroyed or assigned over. open makes its checks on the descriptor it already holds, not on the
 * path, so the file tested is the file mapped. A null pointer with size 0 stands for both an empty
 * file and a moved-from object.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/regular_file.h"
#include "platform/unique_fd.h"

namespace qv::platform {

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        // The old mapping goes first, because the next two lines overwrite the only record of its
        // address and length.
        unmap();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

MappedFile::~MappedFile() { unmap(); }

void MappedFile::unmap() {
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
}

Result<MappedFile, IoError> MappedFile::open(const std::filesystem::path& path) {
    // Non-blocking open: a FIFO put in the file's place is refused rather than waited on.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) return err(IoError::from_errno(errno));
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) return err(IoError::from_errno(errno));
    if (!S_ISREG(opened.st_mode)) return err(IoError::custom(kNotRegularFileText));
    // mmap rejects a length of 0 with EINVAL, so an empty file becomes a default object instead of
    // an error.
    if (opened.st_size <= 0) return MappedFile();
    const auto size = static_cast<std::size_t>(opened.st_size);
    // The mapping stays valid after the descriptor is closed, so only address and size are kept.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
    if (data == MAP_FAILED) return err(IoError::from_errno(errno));
    return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

}  // namespace qv::platform
