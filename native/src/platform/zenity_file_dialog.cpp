#include "platform/zenity_file_dialog.h"

#include "platform/modal_wait.h"

namespace qv::platform {

std::optional<std::filesystem::path> run_zenity_file_dialog(std::vector<std::string> args) {
    args.insert(args.begin(), {"--file-selection", "--title=Quellmar Vorn"});
    SpawnOptions options{"zenity", std::move(args), {}, {}, {}};
    // The user may take as long as they like: the window thread's urgent work goes on meanwhile.
    auto run = run_modal_child(options);
    if (!run || !run->status.success()) return std::nullopt;
    std::string chosen = run->stdout_text;
    while (!chosen.empty() && (chosen.back() == '\n' || chosen.back() == '\r')) chosen.pop_back();
    if (chosen.empty()) return std::nullopt;
    return std::filesystem::path(chosen);
}

}  // namespace qv::platform
