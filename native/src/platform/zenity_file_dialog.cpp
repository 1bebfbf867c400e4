#include "platform/zenity_file_dialog.h"

#include "platform/process.h"

namespace qv::platform {

std::optional<std::filesystem::path> run_zenity_file_dialog(std::vector<std::string> args) {
    args.insert(args.begin(), {"--file-selection", "--title=Quellmar Vorn"});
    SpawnOptions options{"zenity", std::move(args), {}, {}, {}};
    // The user may take as long as they like; a day bounds a forgotten dialog.
    auto run = run_captured(options, RunLimits{std::chrono::hours(24), 64 * 1024, 64 * 1024});
    if (!run || !run->status.success()) return std::nullopt;
    std::string chosen = run->stdout_text;
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    if (chosen.empty()) return std::nullopt;
    return std::filesystem::path(chosen);
}

}  // namespace qv::platform
