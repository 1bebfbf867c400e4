#pragma once
// Finding the vendor tools: the Vivado launcher and the Quartus executables.
//
// The locators read the environment and the file system on every call, so a tool installed while
// the program runs is found by the next call.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qv::backends::tool_session {

using PathList = std::vector<std::filesystem::path>;

// Where the locators look. `from_process()` reads the real environment; tests build their own.
struct ToolSearchEnv {
    std::optional<std::string> path;  // the PATH list
    std::optional<std::string> xilinx_vivado;
    std::optional<std::string> quartus_rootdir;
    std::optional<std::string> quartus_rootdir_override;
    PathList vivado_default_roots;
    PathList quartus_default_roots;

    static ToolSearchEnv from_process();
};

// PATH split by this platform's list rules. Empty entries are dropped: an empty entry would
// otherwise mean the working directory.
PathList split_path_list(std::string_view value);

// Appends dir/<launcher> for each Vivado launcher name of this platform.
void vivado_launcher_candidates(PathList& out, const std::filesystem::path& dir);

// Appends, for each Quartus sub-directory of `root`, the tool and (unless it ends in ".exe") the
// tool with ".exe".
void quartus_bin_candidates(PathList& out, const std::filesystem::path& root, std::string_view tool);

inline constexpr std::string_view kVivadoNotFound =
    "Could not find a supported Vivado launcher. Install AMD Vivado or Vivado Lab Edition and add its public bin "
    "directory to PATH; internal bin\\unwrapped executables are not supported.";

Result<std::filesystem::path, std::string> find_vivado_launcher(const ToolSearchEnv& env);
Result<std::filesystem::path, std::string> find_vivado_launcher();

std::string quartus_not_found_text(std::string_view tool);

Result<std::filesystem::path, std::string> find_quartus_bin(std::string_view tool, const ToolSearchEnv& env);
Result<std::filesystem::path, std::string> find_quartus_bin(std::string_view tool);

struct ToolCommand {
    std::filesystem::path program;
    std::vector<std::string> args;

    bool operator==(const ToolCommand&) const = default;
};

// A .bat or .cmd launcher runs through "cmd.exe /D /S /C call"; anything else runs directly.
ToolCommand batch_launcher_command(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace qv::backends::tool_session