#include "updater/apply_update.h"

#include <thread>

#include "base/utf8.h"
#include "platform/executable_path.h"
#include "platform/file_copy.h"
#include "platform/process.h"

namespace qv::updater {
namespace {

UpdateError invalid() { return UpdateError::simple(UpdateErrorKind::InvalidArguments); }

// Copies the backup back over the target and checks it; the restore step after a failed start.
Status<UpdateError> restore_backup(const std::filesystem::path& backup, const std::filesystem::path& target,
                                   const ApplyUpdateSystem& system) {
    return backup_and_verify(backup, target, system.copy_file);
}

}  // namespace

ApplyUpdateSystem ApplyUpdateSystem::real() {
    ApplyUpdateSystem system;
    system.current_executable = platform::current_executable_path;
    system.copy_file = platform::copy_file_over;
    system.start_program = [](const std::filesystem::path& program) { return platform::start_detached(program); };
    system.now = platform::monotonic_now;
    system.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
    return system;
}

Status<UpdateError> apply_update(const std::vector<std::string>& args, const ApplyUpdateSystem& system) {
    if (args.size() != 2) return err(invalid());
    const std::filesystem::path target(args[1]);
    if (auto valid = validate_update_target(target); !valid) return valid;
    if (system.package_owned(target)) return err(UpdateError::simple(UpdateErrorKind::PackageManaged));

    auto own = system.current_executable();
    if (!own) return err(UpdateError::with_io(UpdateErrorKind::WriteFailed, own.error()));
    const std::filesystem::path self = *own;
    if (auto valid = validate_program_file(self); !valid) return valid;
    if (auto valid = validate_update_target(target); !valid) return valid;
    // Our own file under another spelling ("..", "//", a hard link) would be copied over itself
    // and, while we run, never be replaced: refuse it before anything is touched.
    if (std::equal(self.begin(), self.end(), target.begin(), target.end()) || same_file(self, target))
        return err(invalid());

    auto new_digest = sha256_file(self);
    if (!new_digest) return err(new_digest.error());

    const std::string target_name = target.filename().string();
    if (target_name.empty() || !base::is_valid_utf8(target_name)) return err(invalid());
    const std::filesystem::path backup = backup_path_for(target);

    auto old_digest = sha256_file(target);
    if (!old_digest) return err(old_digest.error());
    if (auto copied = system.copy_file(target, backup); !copied)
        return err(UpdateError::with_io(UpdateErrorKind::BackupFailed, copied.error()));
    auto backup_digest = sha256_file(backup);
    if (!backup_digest) return err(backup_digest.error());
    if (*backup_digest != *old_digest) return err(UpdateError::simple(UpdateErrorKind::VerificationFailed));

    // Replace, retrying while the old program still holds its file.
    const auto started = system.now();
    while (true) {
        auto copied = system.copy_file(self, target);
        if (copied) break;
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(system.now() - started);
        if (waited <= kReplaceWindow) {
            system.sleep(kReplaceRetryInterval);
            continue;
        }
        // A copy refused at open (the old program still runs) left the target as it was: there is
        // nothing to restore, and restoring would be refused for the same reason.
        if (auto now_digest = sha256_file(target); now_digest && *now_digest == *old_digest)
            return err(UpdateError::with_io(UpdateErrorKind::ReplaceTimeout, copied.error()));
        if (auto restored = backup_and_verify(backup, target, system.copy_file); !restored)
            return err(replacement_timeout_rollback_error(copied.error(), restored.error()));
        return err(UpdateError::with_io(UpdateErrorKind::ReplaceTimeout, copied.error()));
    }

    auto replaced_digest = sha256_file(target);
    if (!replaced_digest) return err(replaced_digest.error());
    if (*replaced_digest != *new_digest) {
        if (auto restored = backup_and_verify(backup, target, system.copy_file); !restored)
            return err(verification_rollback_error(restored.error()));
        return err(UpdateError::simple(UpdateErrorKind::VerificationFailed));
    }

    auto launched = system.start_program(target);
    if (launched) return ok_unit();

    if (auto restored = restore_backup(backup, target, system); !restored)
        return err(launch_rollback_error(launched.error(), restored.error()));
    if (auto relaunched = system.start_program(target); !relaunched)
        return err(relaunch_failed_error(launched.error(), relaunched.error()));
    return err(UpdateError::with_io(UpdateErrorKind::StartFailed, launched.error()));
}

}  // namespace qv::updater