/*
 * Locates vendor executables by building an ordered list of candidate paths and returning the
 * first that is a regular file. The order is the precedence: PATH entries, then the tool's
 * environment variables, then the folders found under the default install roots. A ToolSearchEnv
 * carries all the inputs, so the overloads without one merely take a fresh snapshot of the process
 * environment. The path found can then be handed to batch_launcher_command, which decides whether
 * it has to be started through cmd.exe.
 */
#include "backends/tool_session/tool_location.h"

#include "base/ascii_text.h"

#include <cstdlib>
#include <system_error>

namespace qv::backends::tool_session {
namespace {

namespace fs = std::filesystem;

// Keeps an unset variable (nullopt) apart from one set to an empty string. The text is copied
// because a later change to the environment may invalidate the pointer getenv returns.
std::optional<std::string> env_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// Compares whole components, so /x/bin/unwrapped/vivado is caught while /x/unwrapped_old/vivado is
// not. The path is judged as spelled; links are not resolved.
bool has_unwrapped_component(const fs::path& path) {
    for (const fs::path& part : path) {
        if (base::equals_ascii_nocase(part.string(), "unwrapped")) return true;
    }
    return false;
}

bool is_regular_file_following_links(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Entries of a folder in the order the listing returns them; an unreadable folder gives none.
PathList list_entries(const fs::path& root) {
    PathList entries;
    std::error_code ec;
    // A missing install root is an ordinary case. The error_code overloads turn it into an empty
    // list where the plain ones would throw.
    fs::directory_iterator it(root, ec);
    if (ec) return entries;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        entries.push_back(it->path());
    }
    return entries;
}

// The empty entry stands for the root itself, which covers a PATH entry that already is the bin
// folder. The others cover a root that is an install folder or its parent.
constexpr std::string_view kQuartusSubdirs[] = {
    "", "bin", "bin64", "quartus/bin", "quartus/bin64", "qprogrammer/bin", "qprogrammer/bin64",
};

}  // namespace

ToolSearchEnv ToolSearchEnv::from_process() {
    ToolSearchEnv env;
    env.path = env_value("PATH");
    env.xilinx_vivado = env_value("XILINX_VIVADO");
    env.quartus_rootdir = env_value("QUARTUS_ROOTDIR");
    env.quartus_rootdir_override = env_value("QUARTUS_ROOTDIR_OVERRIDE");
    env.vivado_default_roots = {"/tools/Xilinx/Vivado", "/opt/Xilinx/Vivado", "/opt/AMD/Vivado"};
    const auto home = env_value("HOME");
    // With an empty HOME the joined paths would be relative and the search would depend on the
    // working directory.
    if (home && !home->empty()) {
        env.quartus_default_roots.push_back(fs::path(*home) / "intelFPGA_lite");
        env.quartus_default_roots.push_back(fs::path(*home) / "intelFPGA");
        env.quartus_default_roots.push_back(fs::path(*home) / "altera");
    }
    for (const char* root : {"/opt/intelFPGA_lite", "/opt/intelFPGA", "/opt/altera"}) {
        env.quartus_default_roots.emplace_back(root);
    }
    return env;
}

PathList split_path_list(std::string_view value) {
    PathList out;
    std::size_t start = 0;
    // The bound includes value.size() so that a trailing colon ends in one empty piece, which is
    // dropped. For "/a::/b" the pieces are "/a", an empty one and "/b", and two paths come out.
    while (start <= value.size()) {
        const std::size_t end = value.find(':', start);
        const std::string_view piece = value.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty()) out.emplace_back(std::string(piece));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

void vivado_launcher_candidates(PathList& out, const fs::path& dir) {
    for (const char* name : {"vivado", "vivado_lab"}) out.push_back(dir / name);
}

// Seven sub-directories with two names each give 14 candidates per root, or 7 when the tool name
// already ends in ".exe". The plain name comes before the ".exe" one in each folder.
void quartus_bin_candidates(PathList& out, const fs::path& root, std::string_view tool) {
    const bool has_exe = tool.ends_with(".exe");
    for (std::string_view sub : kQuartusSubdirs) {
        const fs::path dir = sub.empty() ? root : root / fs::path(std::string(sub));
        out.push_back(dir / std::string(tool));
        if (!has_exe) out.push_back(dir / (std::string(tool) + ".exe"));
    }
}

Result<fs::path, std::string> find_vivado_launcher(const ToolSearchEnv& env) {
    PathList candidates;
    if (env.path) {
        for (const fs::path& dir : split_path_list(*env.path)) vivado_launcher_candidates(candidates, dir);
    }
    if (env.xilinx_vivado) {
        const fs::path root(*env.xilinx_vivado);
        vivado_launcher_candidates(candidates, root);
        vivado_launcher_candidates(candidates, root / "bin");
    }
    for (const fs::path& root : env.vivado_default_roots) {
        // Each entry below a default root is taken as one installation, so only its bin folder is
        // tried. Entries keep the listing's order, which is unspecified; with several
        // installations, the one listed first wins.
        for (const fs::path& entry : list_entries(root)) vivado_launcher_candidates(candidates, entry / "bin");
    }
    for (const fs::path& candidate : candidates) {
        // Skipping here, not while collecting, applies the rule to all sources alike, and the
        // search goes on to the next candidate.
        if (has_unwrapped_component(candidate)) continue;
        if (is_regular_file_following_links(candidate)) return candidate;
    }
    return err(std::string(kVivadoNotFound));
}

Result<fs::path, std::string> find_vivado_launcher() { return find_vivado_launcher(ToolSearchEnv::from_process()); }

std::string quartus_not_found_text(std::string_view tool) {
    return "Could not find " + std::string(tool) + ". Install Intel Quartus tools or add its bin64 directory to PATH.";
}

Result<fs::path, std::string> find_quartus_bin(std::string_view tool, const ToolSearchEnv& env) {
    PathList candidates;
    if (env.path) {
        for (const fs::path& dir : split_path_list(*env.path)) quartus_bin_candidates(candidates, dir, tool);
    }
    // QUARTUS_ROOTDIR is tried before QUARTUS_ROOTDIR_OVERRIDE, so the override counts only when
    // the first yields no file.
    if (env.quartus_rootdir) quartus_bin_candidates(candidates, *env.quartus_rootdir, tool);
    if (env.quartus_rootdir_override) quartus_bin_candidates(candidates, *env.quartus_rootdir_override, tool);
    for (const fs::path& root : env.quartus_default_roots) {
        for (const fs::path& entry : list_entries(root)) quartus_bin_candidates(candidates, entry, tool);
    }
    for (const fs::path& candidate : candidates) {
        if (is_regular_file_following_links(candidate)) return candidate;
    }
    return err(quartus_not_found_text(tool));
}

Result<fs::path, std::string> find_quartus_bin(std::string_view tool) {
    return find_quartus_bin(tool, ToolSearchEnv::from_process());
}

ToolCommand batch_launcher_command(const fs::path& program, const std::vector<std::string>& args) {
    const std::string file_name = program.filename().string();
    std::string_view extension;
    const std::size_t dot = file_name.rfind('.');
    // ".bat" alone and ".." have no extension: the only point is the first character.
    if (dot != std::string::npos && dot != 0 && file_name != "..") {
        extension = std::string_view(file_name).substr(dot + 1);
    }
    if (extension.size() == 3 && (base::equals_ascii_nocase(extension, "bat") || base::equals_ascii_nocase(extension, "cmd"))) {
        // The script's path and the caller's arguments follow "call" as separate items, so
        // "tool.bat" with argument "-x" gives /D /S /C call tool.bat -x.
        ToolCommand command{"cmd.exe", {"/D", "/S", "/C", "call", program.string()}};
        command.args.insert(command.args.end(), args.begin(), args.end());
        return command;
    }
    return ToolCommand{program, args};
}

}  // namespace qv::backends::tool_session
