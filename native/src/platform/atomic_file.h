#pragma once
// A file written under a temporary name beside its target and renamed over the target only
// once it is complete, so a failed or interrupted write never destroys what the target held.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string_view>

#include "base/result.h"
#include "platform/interrupt_cleanup.h"
#include "platform/io_error.h"
#include "platform/temporary_listing.h"

namespace qv::platform {

// The longest name of one directory entry on Linux file systems (NAME_MAX).
inline constexpr std::size_t kMaxFileNameBytes = 255;

// What the commit does with an entry already at the target: replace it, or fail with EEXIST
// and leave it alone (a file, a folder or a symbolic link, which is then never followed).
enum class ExistingTarget : std::uint8_t { Replace, Keep };

class AtomicFile {
public:
    // Creates the temporary exclusively (an existing file or link is never clobbered or
    // followed), fully buffered.
    static Result<AtomicFile, IoError> create(const std::filesystem::path& target,
                                              ExistingTarget existing = ExistingTarget::Replace);

    AtomicFile(AtomicFile&& other) noexcept;
    AtomicFile& operator=(AtomicFile&&) = delete;
    // An uncommitted file's temporary is closed and removed.
    ~AtomicFile();

    // False on a short write; the temporary stays until commit or destruction.
    bool write(std::span<const std::uint8_t> bytes);
    bool write(std::string_view bytes);
    // Replaces bytes already written at `offset` (a header completed once the rest is known);
    // later writes still append. False when they could not be placed.
    bool overwrite(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Why the last failed write failed (a full disk, a file-size limit); code 0 before any.
    IoError write_error() const { return IoError::from_errno(write_errno_); }

    // Flushes, syncs to the disk, closes and renames the temporary over the target. A failed close is a failure
    // (it can lose buffered data); on any failure the temporary is removed. With ExistingTarget::Keep an
    // entry that appeared at the target meanwhile makes it fail with EEXIST instead.
    Status<IoError> commit();

private:
    AtomicFile(std::FILE* file, std::filesystem::path temporary, std::filesystem::path target, ExistingTarget existing,
               InterruptCleanupEntry cleanup, TemporaryListing listing)
        : file_(file), temporary_(std::move(temporary)), target_(std::move(target)), existing_(existing), cleanup_(std::move(cleanup)),
          listing_(std::move(listing)) {}
    void discard();
    Status<IoError> publish();

    std::FILE* file_ = nullptr;
    std::filesystem::path temporary_;
    std::filesystem::path target_;
    ExistingTarget existing_ = ExistingTarget::Replace;
    bool committed_ = false;
    int write_errno_ = 0;
    InterruptCleanupEntry cleanup_;  // the temporary, removed should a signal end a tool mid-write
    TemporaryListing listing_;       // the temporary, removed by a later run should this one be killed
};

// Writes `bytes` to `target` through an AtomicFile.
Status<IoError> replace_file_contents(const std::filesystem::path& target, std::string_view bytes,
                                      ExistingTarget existing = ExistingTarget::Replace);

}  // namespace qv::platform
