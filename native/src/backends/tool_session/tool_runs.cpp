#include "backends/tool_session/tool_runs.h"

#include <cstdio>

#include "base/utf8.h"
#include "base/ascii_trim.h"
#include "backends/quartus/jtagconfig_listing.h"
#include "backends/tool_session/tcl_selection.h"
#include "backends/tool_session/temp_script.h"
#include "backends/vivado/vivado_chain_script.h"

namespace qv::backends::tool_session {
namespace {

bool has_non_blank(std::string_view text) { return !base::trim_ascii_whitespace(text).empty(); }

std::string joined_output(const std::string& out, const std::string& err_text) {
    if (!has_non_blank(err_text)) return out;
    return out + "\n" + err_text;
}

}  // namespace

std::string exit_status_text(const platform::ExitStatus& status) {
    if (status.code) {
        const auto code = static_cast<std::uint32_t>(*status.code);
        if (code & 0x80000000u) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%x", code);
            return std::string("exit code: ") + hex;
        }
        return "exit code: " + std::to_string(*status.code);
    }
    if (status.signal) return "signal: " + std::to_string(*status.signal);
    return "exit code: unknown";
}

std::string utf8_lossy(std::string_view bytes) {
    if (base::is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Take the longest valid sequence starting here (at most four bytes), else one U+FFFD.
        std::size_t taken = 0;
        for (std::size_t n = 1; n <= 4 && i + n <= bytes.size(); ++n) {
            if (base::is_valid_utf8(bytes.substr(i, n))) {
                taken = n;
                break;
            }
        }
        if (taken == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, taken));
            i += taken;
        }
    }
    return out;
}

Result<std::string, std::string> run_jtagconfig(const std::filesystem::path& program,
                                                const std::vector<std::string>& args,
                                                const JtagconfigLimits& limits) {
    platform::SpawnOptions options;
    options.program = program;
    options.args = args;
    // One byte over the bound tells "exactly at the bound" from "over it".
    platform::RunLimits run_limits{limits.deadline, limits.max_stream_bytes, limits.max_stream_bytes};
    auto run = platform::run_captured(options, run_limits);
    if (!run) {
        const platform::RunError& failure = run.error();
        switch (failure.kind) {
            case platform::RunError::Kind::SpawnFailed:
                return err("Failed to run " + program.string() + ": " + failure.io.text());
            case platform::RunError::Kind::TimedOut:
                return err(std::string("jtagconfig timed out after 15 seconds; no chain identity accepted."));
            case platform::RunError::Kind::ReadFailed:
                return err("Unable to read jtagconfig output: " + failure.io.text());
        }
    }
    const platform::CapturedOutput& out = run.value();
    for (const auto& [text, truncated] : {std::pair{&out.stdout_text, out.stdout_truncated},
                                          std::pair{&out.stderr_text, out.stderr_truncated}}) {
        if (truncated) return err(std::string("jtagconfig output exceeded 256 KiB; no chain identity accepted."));
        if (!base::is_valid_utf8(*text)) return err(std::string("jtagconfig returned invalid UTF-8"));
    }
    if (!out.status.success()) {
        return err(program.string() + " exited with " + exit_status_text(out.status) + ": " +
                   std::string(base::trim_ascii_whitespace(out.stderr_text)));
    }
    return joined_output(out.stdout_text, out.stderr_text);
}

Result<ChainScanReport, std::string> quartus_chain_read(const AdapterDescriptor& adapter, const ToolSearchEnv& env,
                                                        const JtagconfigLimits& limits) {
    auto program = find_quartus_bin("jtagconfig", env);
    if (!program) return err(program.error());
    auto listing = run_jtagconfig(*program, {}, limits);
    if (!listing) return err(listing.error());
    auto matched = quartus::match_quartus_cable(quartus::build_quartus_chain(*listing), adapter);
    if (!matched || !matched->devices.empty()) return matched;

    auto again = run_jtagconfig(*program, {"-n"}, limits);
    if (!again) return err(again.error());
    auto rematched = quartus::match_quartus_cable(quartus::build_quartus_chain(*again), adapter);
    if (!rematched || !rematched->devices.empty()) return rematched;
    return err(rematched->cable.value_or("USB-Blaster") +
               " is reachable, but jtagconfig returned no valid JTAG IDCODE: " +
               std::string(base::trim_ascii_whitespace(rematched->raw_output)));
}

Result<ChainScanReport, std::string> run_vivado_chain_scan(const std::optional<std::string>& serial_number,
                                                           const ToolSearchEnv& env, const VivadoLimits& limits) {
    auto selection = vivado_target_selection_tcl(serial_number);
    if (!selection) return err(selection.error());
    const std::string script_text = vivado::vivado_chain_script(*selection);
    auto launcher = find_vivado_launcher(env);
    if (!launcher) return err(launcher.error());
    auto script = TempScript::write("vivado_chain", script_text);
    if (!script) return err("Failed to write Vivado Tcl script: " + script.error());

    const ToolCommand command = batch_launcher_command(
        *launcher, {"-mode", "batch", "-nolog", "-nojournal", "-notrace", "-source", script->path().string()});
    platform::SpawnOptions options;
    options.program = command.program;
    options.args = command.args;
    const std::string name = launcher->string();
    auto run = platform::run_captured(options, {limits.deadline, limits.max_stream_bytes, limits.max_stream_bytes});
    // The script file goes with `script` on every path from here on.
    if (!run) {
        const platform::RunError& failure = run.error();
        switch (failure.kind) {
            case platform::RunError::Kind::SpawnFailed:
                return err("Failed to run " + name + ": " + failure.io.text());
            case platform::RunError::Kind::TimedOut:
                return err(name + " timed out after " +
                           std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits.deadline).count()) +
                           " seconds");
            case platform::RunError::Kind::ReadFailed:
                return err("Failed while waiting for " + name + ": " + failure.io.text());
        }
    }
    const std::string out = utf8_lossy(run->stdout_text);
    const std::string err_text = utf8_lossy(run->stderr_text);
    if (!run->status.success()) {
        const bool dll_missing = run->status.code && static_cast<std::uint32_t>(*run->status.code) == 0xC0000135u;
        const std::string_view detail = has_non_blank(err_text) ? base::trim_ascii_whitespace(err_text)
                                                                : base::trim_ascii_whitespace(out);
        return err(name + " exited with " + exit_status_text(run->status) +
                   (dll_missing ? " (required DLL was not found; use the public Vivado bin launcher, not "
                                  "bin\\unwrapped\\win64.o\\vivado.exe)"
                                : "") +
                   ": " + std::string(detail));
    }
    return vivado::parse_vivado_chain_output(joined_output(out, err_text));
}

}  // namespace qv::backends::tool_session