/*
 * Turns an UpdateError into the sentence shown to the user and builds the RollbackFailed errors of
 * a failed apply step. display() goes by kind alone and reads just the one detail that belongs to
 * it: text, status or io. The four builders flatten their causes into text when the error is made,
 * so only the wording of the causes survives, and display() later puts the RollbackFailed sentence
 * in front of it.
 */
#include "updater/update_error.h"

namespace qv::updater {

// The factory must match the kind: a Connect error made with simple() has an empty text, so its
// sentence would stop after the colon.
std::string UpdateError::display() const {
    switch (kind) {
        case UpdateErrorKind::UnsafeUrl: return "The update URL is unsafe or invalid";
        case UpdateErrorKind::Connect: return "Cannot connect to the update service: " + text;
        case UpdateErrorKind::AccessRefused:
            return "The update service refused access (HTTP " + std::to_string(status) + ")";
        case UpdateErrorKind::HttpStatus: return "The update service returned HTTP " + std::to_string(status);
        case UpdateErrorKind::ManifestTooLarge: return "The update manifest is too large";
        case UpdateErrorKind::ManifestMalformed: return "The update manifest is malformed";
        case UpdateErrorKind::MalformedVersion: return "Malformed version";
        case UpdateErrorKind::FileTooLarge: return "The update file is too large";
        case UpdateErrorKind::ChecksumMismatch: return "The update file SHA-256 does not match";
        case UpdateErrorKind::WriteFailed: return "Cannot write the update file: " + io.text();
        case UpdateErrorKind::StartFailed: return "Cannot start the update file: " + io.text();
        case UpdateErrorKind::InvalidArguments: return "Invalid update arguments";
        case UpdateErrorKind::ReplaceTimeout: return "Could not replace the old program in time: " + io.text();
        case UpdateErrorKind::VerificationFailed: return "The files failed verification after the update";
        case UpdateErrorKind::BackupFailed: return "Cannot create the pre-update backup copy: " + io.text();
        case UpdateErrorKind::RollbackFailed:
            return "The update failed and the previous version could not be restored automatically: " + text;
        case UpdateErrorKind::PackageManaged:
            return "The installed program belongs to the package manager; update it through the package manager";
        case UpdateErrorKind::NotInstalledCopy: return "The update target is not an installed copy of Quellmar Vorn";
        case UpdateErrorKind::TransferFailed: return "The update transfer failed: " + text;
    }
    // Reached only when kind holds a value outside the enumerators, for instance after a cast; the
    // result is then an empty string.
    return {};
}

// The copy error adds its bare I/O text, the restore error its whole sentence. With I/O texts "E1"
// and "E2" and a WriteFailed restore error, the detail reads "replacement timed out: E1; rollback
// failed: Cannot write the update file: E2".
UpdateError replacement_timeout_rollback_error(const platform::IoError& copy_error, const UpdateError& restore_error) {
    return UpdateError::with_text(UpdateErrorKind::RollbackFailed, "replacement timed out: " + copy_error.text() +
                                                                        "; rollback failed: " + restore_error.display());
}

// Takes one error only, because a failed verification has no detail of its own to pass on.
UpdateError verification_rollback_error(const UpdateError& restore_error) {
    return UpdateError::with_text(UpdateErrorKind::RollbackFailed,
                                  "replacement verification failed; rollback failed: " + restore_error.display());
}

// Both causes are I/O errors, so no display() sentence is nested in this detail.
UpdateError relaunch_failed_error(const platform::IoError& launch_error, const platform::IoError& relaunch_error) {
    return UpdateError::with_text(UpdateErrorKind::RollbackFailed, "new version launch failed: " + launch_error.text() +
                                                                        "; previous version relaunch failed: " +
                                                                        relaunch_error.text());
}

UpdateError launch_rollback_error(const platform::IoError& launch_error, const UpdateError& restore_error) {
    return UpdateError::with_text(UpdateErrorKind::RollbackFailed, "new version launch failed: " + launch_error.text() +
                                                                        "; rollback failed: " + restore_error.display());
}

}  // namespace qv::updater
