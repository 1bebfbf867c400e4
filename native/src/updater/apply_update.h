#pragma once
// The apply step: run by a downloaded new version started with
// "--quellmar-apply-update-to <installed program>". Backs the installed program up beside
// itself, copies this program over it (retrying while the old one still runs), verifies the
// copy by SHA-256, starts it, and restores the backup when a step fails.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/clock.h"
#include "platform/io_error.h"
#include "updater/apply_files.h"
#include "updater/package_ownership.h"
#include "updater/update_error.h"

namespace qv::updater {

inline constexpr const char* kApplyUpdateOption = "--quellmar-apply-update-to";
inline constexpr std::chrono::milliseconds kReplaceRetryInterval{250};
inline constexpr std::chrono::seconds kReplaceWindow{29};  // whole seconds after which retrying stops

// The system operations the apply step uses, replaceable in tests.
struct ApplyUpdateSystem {
    std::function<Result<std::filesystem::path, platform::IoError>()> current_executable;
    CopyFileFn copy_file;
    std::function<Status<platform::IoError>(const std::filesystem::path&)> start_program;
    std::function<platform::MonotonicInstant()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    // Whether the package manager owns the target; such a target is never replaced here.
    std::function<bool(const std::filesystem::path&)> package_owned = [](const std::filesystem::path& target) {
        return owned_by_package_manager(target);
    };

    static ApplyUpdateSystem real();
};

// `args` are the command-line arguments after the program path: the option and the target.
Status<UpdateError> apply_update(const std::vector<std::string>& args, const ApplyUpdateSystem& system);

}  // namespace qv::updater