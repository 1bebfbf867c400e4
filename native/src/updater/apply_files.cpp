/*
 * Checks which files an update may touch and makes verified copies of them. validate_update_target
 * builds on validate_program_file and adds stricter tests where programs carry no suffix;
 * backup_and_verify digests the source, copies it and digests the result. Failures come back as
 * UpdateError values, and the first one ends the sequence.
 */
#include "updater/apply_files.h"

#include <span>
#include <vector>

#include "base/sha256.h"
#include "base/utf8.h"
#include "platform/entry_status.h"
#include "platform/file_blocks.h"
#include "platform/file_copy.h"
#include "updater/program_identity.h"

namespace qv::updater {
namespace {

UpdateError invalid_arguments() { return UpdateError::simple(UpdateErrorKind::InvalidArguments); }

}  // namespace

bool has_exe_extension(std::string_view file_name) {
    const auto dot = file_name.rfind('.');
    // A leading dot marks a hidden name rather than a suffix, so ".exe" alone is refused, while
    // "a.b.EXE" passes because only the last dot counts.
    if (dot == std::string_view::npos || dot == 0) return false;
    const auto extension = file_name.substr(dot + 1);
    if (extension.size() != 3) return false;
    // Lowers ASCII letters only, so the result does not depend on the locale.
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    return lower(extension[0]) == 'e' && lower(extension[1]) == 'x' && lower(extension[2]) == 'e';
}

Status<UpdateError> validate_program_file(const std::filesystem::path& path) {
    if (!path.is_absolute()) return err(invalid_arguments());
    const auto entry = platform::entry_status(path);
    // A status that cannot be read, as for a missing file, gives the same error as a folder or a
    // link.
    if (!entry || entry->folder || entry->symbolic_link) return err(invalid_arguments());
    if (kTargetsNeedExeExtension) {
        const std::string name = path.filename().string();
        if (!base::is_valid_utf8(name) || !has_exe_extension(name)) return err(invalid_arguments());
    } else if (!entry->regular || !entry->executable) {
        return err(invalid_arguments());
    }
    return ok_unit();
}

// The tests narrow in order: a program file first, then, where programs have no suffix, the fixed
// name and finally the identity of the contents. The first failure decides the error.
Status<UpdateError> validate_update_target(const std::filesystem::path& path) {
    if (auto program = validate_program_file(path); !program) return program;
    // Any other executable (a tool, a script, another program) is not ours to overwrite.
    if (!kTargetsNeedExeExtension && path.filename() != kInstalledProgramName) return err(invalid_arguments());
    // The name alone proves nothing: a script of that name is still not ours.
    if (!kTargetsNeedExeExtension) return check_program_identity(path);
    return ok_unit();
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    // The error_code overload reports a missing or unreadable path here instead of throwing.
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

Result<FileDigest, UpdateError> sha256_file(const std::filesystem::path& path) {
    base::Sha256Stream digest;
    // One block is reused for the whole file, so memory use does not grow with its size.
    std::vector<unsigned char> block(64 * 1024);
    auto read = platform::read_file_blocks(path, block, [&](std::span<const unsigned char> bytes) {
        digest.update(std::span<const char>(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    });
    if (!read) return err(UpdateError::with_io(UpdateErrorKind::WriteFailed, read.error()));
    return digest.finish();
}

// The suffix goes after the full name, extension included: "tool.exe" becomes
// "tool.exe.previous.exe" in the same folder.
std::filesystem::path backup_path_for(const std::filesystem::path& target) {
    return target.parent_path() / (target.filename().string() + ".previous.exe");
}

Status<UpdateError> backup_and_verify(const std::filesystem::path& source, const std::filesystem::path& destination,
                                      const CopyFileFn& copy) {
    // Taken before the copy, so a source that changes in between also shows up as a mismatch.
    auto source_digest = sha256_file(source);
    // Digest errors pass through unchanged: an unreadable source gives WriteFailed, not
    // BackupFailed.
    if (!source_digest) return err(source_digest.error());
    if (auto copied = copy(source, destination); !copied)
        return err(UpdateError::with_io(UpdateErrorKind::BackupFailed, copied.error()));
    // Reads the destination back rather than relying on the copy's own success. On a mismatch the
    // copied file stays where it is.
    auto destination_digest = sha256_file(destination);
    if (!destination_digest) return err(destination_digest.error());
    if (*destination_digest != *source_digest) return err(UpdateError::simple(UpdateErrorKind::VerificationFailed));
    return ok_unit();
}

// Uses the platform's copy; the overload above lets a caller supply another.
Status<UpdateError> backup_and_verify(const std::filesystem::path& source, const std::filesystem::path& destination) {
    return backup_and_verify(source, destination, platform::copy_file_over);
}

}  // namespace qv::updater
