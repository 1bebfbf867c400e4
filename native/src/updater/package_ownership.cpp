/*
 * Decides whether the package manager owns a program by putting two tests to two spellings of its
 * path: the normalised path as given and, when it differs, the path with links resolved. The
 * location test goes first because it starts no process; dpkg-query runs only when neither
 * spelling lies in the system's /usr. OwnershipQueries carries the two system calls, and real()
 * binds them to real_path and dpkg_lists.
 */
#include "updater/package_ownership.h"

#include <chrono>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/real_path.h"

namespace qv::updater {
namespace {

// Compares whole path components after normalising, so /usr/bin/qv passes, while
// /usr/local/bin/qv, /usrx/qv and /usr itself do not.
bool under_system_usr(const std::filesystem::path& path) {
    if (!path.is_absolute()) return false;
    const std::filesystem::path normal = path.lexically_normal();
    auto part = normal.begin();
    if (part == normal.end() || *part != "/") return false;
    if (++part == normal.end() || *part != "usr") return false;
    if (++part == normal.end()) return false;
    return *part != "local";
}

bool dpkg_lists(const std::filesystem::path& file) {
    platform::SpawnOptions options;
    options.program = "dpkg-query";
    options.args = {"--search", file.string()};
    // Keeps the output untranslated, since it is parsed below.
    options.env = {{"LC_ALL", "C"}};
    platform::RunLimits limits;
    limits.timeout = std::chrono::seconds(20);
    limits.max_stdout_bytes = 1024 * 1024;
    auto ran = platform::run_captured(options, limits);
    // No dpkg, a database it cannot read or a time-out: nothing says the file is the package's.
    return ran && ran->status.success() && dpkg_search_names(ran->stdout_text, file);
}

}  // namespace

OwnershipQueries OwnershipQueries::real() {
    OwnershipQueries queries;
    queries.resolve = [](const std::filesystem::path& path) -> std::optional<std::filesystem::path> {
        auto resolved = platform::real_path(path);
        if (!resolved) return std::nullopt;
        return *resolved;
    };
    queries.listed_by_package = dpkg_lists;
    return queries;
}

bool owned_by_package_manager(const std::filesystem::path& program, const OwnershipQueries& queries) {
    std::vector<std::filesystem::path> spellings{program.lexically_normal()};
    // A path that cannot be resolved is judged by its written spelling alone.
    if (auto resolved = queries.resolve(program); resolved && *resolved != spellings.front())
        spellings.push_back(*resolved);
    for (const auto& spelling : spellings)
        if (under_system_usr(spelling)) return true;
    for (const auto& spelling : spellings)
        if (spelling.is_absolute() && queries.listed_by_package(spelling)) return true;
    return false;
}

bool owned_by_package_manager(const std::filesystem::path& program) {
    return owned_by_package_manager(program, OwnershipQueries::real());
}

bool dpkg_search_names(std::string_view output, const std::filesystem::path& file) {
    // Matching the end of the line tells /opt/qv from /opt/qv.conf: "qv: /opt/qv" ends in ":
    // /opt/qv", the other line does not. The size test below also demands some text before the
    // colon.
    const std::string suffix = ": " + file.string();
    while (!output.empty()) {
        const auto end = output.find('\n');
        const std::string_view line = output.substr(0, end);
        if (line.size() > suffix.size() && line.ends_with(suffix)) return true;
        if (end == std::string_view::npos) break;
        output.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace qv::updater
