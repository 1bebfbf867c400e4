#pragma once
// Whether the package manager owns the installed program. Only the package manager replaces
// such a program: the update check still reports a newer version, but no install is offered and
// the apply step refuses to copy over it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace qv::updater {

inline constexpr const char* kPackageManagedText =
    "Quellmar Vorn was installed by the package manager; this update comes through the package manager.";

// What the rule asks the system, replaceable in tests.
struct OwnershipQueries {
    // The path with its links resolved; nothing when it cannot be resolved.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)> resolve;
    // Whether the package database lists exactly this file.
    std::function<bool(const std::filesystem::path&)> listed_by_package;

    static OwnershipQueries real();
};

// A program under /usr (not /usr/local, which is the administrator's), as written or with its
// links resolved, or one the package database lists under either spelling.
bool owned_by_package_manager(const std::filesystem::path& program, const OwnershipQueries& queries);
bool owned_by_package_manager(const std::filesystem::path& program);

// Whether the output of `dpkg-query --search <file>` names `file` itself: the argument is a
// pattern, so the output may list other files that match it.
bool dpkg_search_names(std::string_view output, const std::filesystem::path& file);

}  // namespace qv::updater
