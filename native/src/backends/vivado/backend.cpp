/*
 * Runs Vivado for two jobs: a one-off chain scan that waits for the process to end, and a capture
 * that is handed to the shared tool session. Both locate the launcher through a ToolSearchEnv,
 * choose the target with the same selection fragment and start Vivado with the same batch
 * arguments. The scan reports its failures as a ChainReadError, while the capture passes its
 * launcher and selection results on unexamined for start_stream_capture to judge.
 */
#include "backends/vivado/backend.h"

#include <cstdint>

#include "base/ascii_trim.h"
#include "base/utf8.h"
#include "backends/scan_session.h"
#include "backends/vivado/stream_script.h"
#include "backends/tool_session/temp_script.h"
#include "backends/tool_session/tool_runs.h"
#include "backends/tool_session/tool_scan_session.h"
#include "backends/vivado/vivado_chain_script.h"
#include "platform/process.h"

namespace qv::backends::vivado {
namespace {

ChainReadError read_failed(std::string text) { return ChainReadError{ChainReadErrorKind::ReadFailed, std::move(text)}; }

// "-source" has to stay last, because the script path is appended directly after it.
const std::vector<std::string> kBatchArguments = {"-mode", "batch", "-nolog", "-nojournal", "-notrace", "-source"};

}  // namespace

// Blocks until the run ends, with the default limits of 45 seconds and 16 MiB per stream. The stop
// flag is passed as a plain pointer, so `flags` must keep it alive for the whole call.
ChainReadResult VivadoBackend::read_chain(const platform::WorkerFlags& flags) {
    return ChainReadResult{run_vivado_chain_scan(adapter_.serial_number, tool_session::ToolSearchEnv::from_process(), {},
                                                 flags.stop_requested.get()),
                           std::nullopt};
}

CaptureStart VivadoBackend::start_capture(LinkPtr self, const ScanSetup& setup, const ChainScanReport* chain) {
    (void)chain;  // the target is chosen by the cable's serial number
    return start_vivado_stream_session(setup, adapter_.serial_number, tool_session::ToolSearchEnv::from_process(),
                                       std::move(self));
}

Result<ChainScanReport, ChainReadError> run_vivado_chain_scan(const std::optional<std::string>& serial_number,
                                                              const tool_session::ToolSearchEnv& env,
                                                              const VivadoLimits& limits, const std::atomic<bool>* cancel) {
    // The selection is made before the launcher is looked up, so an unusable serial number gives
    // ReadFailed even where Vivado is not installed. ToolNotFound comes from the launcher lookup
    // alone.
    auto selection = vivado_target_selection_tcl(serial_number);
    if (!selection) return err(read_failed(selection.error()));
    const std::string script_text = vivado_chain_script(*selection);
    auto launcher = tool_session::find_vivado_launcher(env);
    if (!launcher) return err(ChainReadError{ChainReadErrorKind::ToolNotFound, launcher.error()});
    // `script` must stay in scope until run_captured returns, since Vivado reads the file by its
    // path.
    auto script = tool_session::TempScript::write("vivado_chain", script_text);
    if (!script) return err(read_failed("Failed to write Vivado Tcl script: " + script.error()));

    std::vector<std::string> arguments = kBatchArguments;
    arguments.push_back(script->path().string());
    const tool_session::ToolCommand command = tool_session::batch_launcher_command(*launcher, arguments);
    platform::SpawnOptions options;
    options.program = command.program;
    options.args = command.args;
    const std::string name = launcher->string();
    // The byte limit is given twice, once for each output stream, so the two together may hold
    // double that amount.
    auto run = platform::run_captured(options, {limits.deadline, limits.max_stream_bytes, limits.max_stream_bytes},
                                      cancel);
    // The script file goes with `script` on every path from here on.
    if (!run) {
        // Each case returns, because the code after this block dereferences `run`. A new error
        // kind needs its own returning case here.
        const platform::RunError& failure = run.error();
        switch (failure.kind) {
            case platform::RunError::Kind::SpawnFailed:
                return err(read_failed("Failed to run " + name + ": " + failure.io.text()));
            case platform::RunError::Kind::TimedOut:
                // The cast drops fractions: the default 45000 ms reads "45 seconds", and 1500 ms
                // would read "1 seconds".
                return err(read_failed(
                    name + " timed out after " +
                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits.deadline).count()) + " seconds"));
            case platform::RunError::Kind::ReadFailed:
                return err(read_failed("Failed while waiting for " + name + ": " + failure.io.text()));
            case platform::RunError::Kind::Cancelled:
                return err(read_failed(name + " was stopped before it finished"));
        }
    }
    const std::string out = base::to_utf8_lossy(run->stdout_text);
    const std::string err_text = base::to_utf8_lossy(run->stderr_text);
    if (!run->status.success()) {
        // 0xC0000135 is the Windows status for a DLL that was not found. As a signed 32-bit exit
        // code it is -1073741515, hence the cast to unsigned before comparing. A run without an
        // exit code does not get the hint.
        const bool dll_missing = run->status.code && static_cast<std::uint32_t>(*run->status.code) == 0xC0000135u;
        // The generated script prints its QUELLMAR_ERROR line to stdout, so stdout supplies the
        // detail when stderr is blank.
        const std::string_view detail = base::trim_ascii_whitespace(err_text).empty() ? base::trim_ascii_whitespace(out)
                                                                                     : base::trim_ascii_whitespace(err_text);
        return err(read_failed(name + " exited with " + tool_session::exit_status_text(run->status) +
                               (dll_missing ? " (required DLL was not found; use the public Vivado bin launcher, not "
                                              "bin\\unwrapped\\win64.o\\vivado.exe)"
                                            : "") +
                               ": " + std::string(detail)));
    }
    // Reached only after a successful exit, so device markers printed before a failing exit are
    // never turned into a report.
    auto parsed = parse_vivado_chain_output(tool_session::joined_tool_output(out, err_text));
    if (!parsed) return err(read_failed(parsed.error()));
    return std::move(parsed).value();
}

CaptureStart start_vivado_stream_session(const ScanSetup& setup, const std::optional<std::string>& cable_serial,
                                         const tool_session::ToolSearchEnv& env, LinkPtr link) {
    // vivado_stream_script resolves to the function of this namespace, not to the one of the same
    // name in tool_session. {count} is left in the status text as a placeholder and is not filled
    // here.
    return tool_session::start_stream_capture(
        setup,
        tool_session::StreamLaunch{tool_session::find_vivado_launcher(env), kBatchArguments,
                                   vivado_target_selection_tcl(cable_serial), vivado_stream_script,
                                   "vivado_stream", "Vivado", kVivadoTimestampSource,
                                   "Scanning {count} observable pins through Vivado hw_server"},
        std::move(link));
}

}  // namespace qv::backends::vivado
