#pragma once
// The updater's error: one fixed English sentence per variant, followed by its detail.

#include <cstdint>
#include <string>

#include "platform/io_error.h"

namespace qv::updater {

enum class UpdateErrorKind : std::uint8_t {
    UnsafeUrl = 0,
    Connect = 1,             // detail: text
    AccessRefused = 2,       // detail: HTTP status
    HttpStatus = 3,          // detail: HTTP status
    ManifestTooLarge = 4,
    ManifestMalformed = 5,
    MalformedVersion = 6,
    FileTooLarge = 7,
    ChecksumMismatch = 8,
    WriteFailed = 9,         // detail: I/O error
    StartFailed = 10,        // detail: I/O error
    InvalidArguments = 11,
    ReplaceTimeout = 12,     // detail: I/O error
    VerificationFailed = 13,
    BackupFailed = 14,       // detail: I/O error
    RollbackFailed = 15,     // detail: text
    PackageManaged = 16,
    NotInstalledCopy = 17,
    TransferFailed = 18,     // detail: text
};

struct UpdateError {
    UpdateErrorKind kind = UpdateErrorKind::InvalidArguments;
    std::uint16_t status = 0;  // AccessRefused, HttpStatus
    std::string text;          // Connect, RollbackFailed, TransferFailed
    platform::IoError io;      // WriteFailed, StartFailed, ReplaceTimeout, BackupFailed

    std::string display() const;

    static UpdateError simple(UpdateErrorKind kind) { return UpdateError{kind, 0, {}, {}}; }
    static UpdateError with_io(UpdateErrorKind kind, platform::IoError io) { return UpdateError{kind, 0, {}, std::move(io)}; }
    static UpdateError with_text(UpdateErrorKind kind, std::string text) { return UpdateError{kind, 0, std::move(text), {}}; }
    static UpdateError with_status(UpdateErrorKind kind, std::uint16_t status) { return UpdateError{kind, status, {}, {}}; }
};

// RollbackFailed with the detail texts of the apply step's four restore failures.
UpdateError replacement_timeout_rollback_error(const platform::IoError& copy_error, const UpdateError& restore_error);
UpdateError verification_rollback_error(const UpdateError& restore_error);
UpdateError relaunch_failed_error(const platform::IoError& launch_error, const platform::IoError& relaunch_error);
UpdateError launch_rollback_error(const platform::IoError& launch_error, const UpdateError& restore_error);

}  // namespace qv::updater