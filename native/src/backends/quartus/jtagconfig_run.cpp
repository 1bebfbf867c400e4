/*
 * Runs jtagconfig once and returns its combined output, or a message saying why the output cannot
 * be used. A listing is passed on only if the run ended by itself, both streams are complete and
 * valid UTF-8, and the exit status is success. A partial listing could hide a cable or device, so
 * it is refused whole.
 */
#include "backends/quartus/jtagconfig_run.h"

#include "base/ascii_trim.h"
#include "base/utf8.h"
#include "backends/tool_session/tool_runs.h"
#include "platform/process.h"

namespace qv::backends::quartus {

Result<std::string, std::string> run_jtagconfig(const std::filesystem::path& program,
                                                const std::vector<std::string>& args,
                                                const JtagconfigLimits& limits, const std::atomic<bool>* cancel) {
    platform::SpawnOptions options;
    options.program = program;
    options.args = args;
    // One byte over the bound tells "exactly at the bound" from "over it".
    platform::RunLimits run_limits{limits.deadline, limits.max_stream_bytes, limits.max_stream_bytes};
    // This fails only when the run itself does; a program that ran and returned an error status is
    // handled further down.
    auto run = platform::run_captured(options, run_limits, cancel);
    if (!run) {
        const platform::RunError& failure = run.error();
        switch (failure.kind) {
            case platform::RunError::Kind::SpawnFailed:
                return err("Failed to run " + program.string() + ": " + failure.io.text());
            case platform::RunError::Kind::TimedOut:
                return err(std::string("jtagconfig timed out after 15 seconds; no chain identity accepted."));
            case platform::RunError::Kind::ReadFailed:
                return err("Unable to read jtagconfig output: " + failure.io.text());
            case platform::RunError::Kind::Cancelled:
                return err(std::string("jtagconfig was stopped before it finished; no chain identity accepted."));
        }
    }
    const platform::CapturedOutput& out = run.value();
    // The pairs hold pointers, so the captured texts are not copied.
    for (const auto& [text, truncated] : {std::pair{&out.stdout_text, out.stdout_truncated},
                                          std::pair{&out.stderr_text, out.stderr_truncated}}) {
        // Tested before the encoding, because a cut in the middle of a character would otherwise
        // be reported as invalid UTF-8.
        if (truncated) return err(std::string("jtagconfig output exceeded 256 KiB; no chain identity accepted."));
        if (!base::is_valid_utf8(*text)) return err(std::string("jtagconfig returned invalid UTF-8"));
    }
    // Anything printed to stdout is discarded here, even a listing that looks complete; the
    // message quotes stderr.
    if (!out.status.success()) {
        return err(program.string() + " exited with " + tool_session::exit_status_text(out.status) + ": " +
                   std::string(base::trim_ascii_whitespace(out.stderr_text)));
    }
    return tool_session::joined_tool_output(out.stdout_text, out.stderr_text);
}

}  // namespace qv::backends::quartus
