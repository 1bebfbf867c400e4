#pragma once
// A nameless scratch file in a given folder: appended to, then read back from its start. It has
// no name from the start (or loses it at once), so nothing of it is left behind whatever ends
// the process.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include "base/result.h"
#include "platform/io_error.h"

namespace qv::platform {

class SpoolFile {
public:
    static Result<SpoolFile, IoError> create(const std::filesystem::path& folder);

    bool append(std::span<const std::uint8_t> bytes);
    // Reads exactly `into.size()` bytes from `offset`; false at the end or on error.
    bool read_at(std::uint64_t offset, std::span<std::uint8_t> into);
    IoError error() const { return IoError::from_errno(errno_); }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    explicit SpoolFile(std::FILE* file) : file_(file) {}
    std::unique_ptr<std::FILE, Closer> file_;
    int errno_ = 0;
};

}  // namespace qv::platform
