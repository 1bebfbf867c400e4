#pragma once
// A regular file mapped read-only: its bytes are read from the page cache on demand, so a large
// file of which little is used (a system font collection) costs only the pages touched.
// Meant for short-lived reads of files that are replaced, not rewritten, in place.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    ~MappedFile();

    std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

    // The whole file, or the system's error; a path that is not a regular file fails with
    // kNotRegularFileText. An empty file maps to no bytes.
    static Result<MappedFile, IoError> open(const std::filesystem::path& path);

private:
    MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    void unmap();

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace qv::platform
