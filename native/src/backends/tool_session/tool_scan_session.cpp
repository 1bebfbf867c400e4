/*
 * Runs a vendor tool as a child process and turns the lines it prints into batches of scans. The
 * start functions check the setup, write the script and open the session, then hand a
 * WorkerContext to a worker thread. That worker starts the tool and two reader threads; stdout
 * lines reach it through a bounded channel, and its scans and errors leave through two more.
 * Shutdown follows a fixed order: note whether a stop was requested, send the last batch, drop the
 * line channel, kill the process tree, then report, delete the script and clear the running flag.
 */
#include "backends/tool_session/tool_scan_session.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "base/ascii_trim.h"
#include "base/saturating.h"
#include "backends/tool_session/temp_script.h"
#include "backends/tool_session/tool_location.h"
#include "backends/tool_session/tool_output_readers.h"
#include "backends/tool_session/tool_runs.h"
#include "backends/tool_session/tool_sample_line.h"
#include "platform/process.h"

namespace qv::backends::tool_session {
namespace {

using namespace std::chrono_literals;

// When the worker falls this many lines behind, the stdout reader blocks, and in time the tool
// itself blocks on a full pipe.
constexpr std::size_t kLineChannelDepth = 1024;
constexpr auto kLineWait = 100ms;
// A tool whose output ended on its own gets this long to exit before its group is killed, so its
// own exit code can be reported.
constexpr auto kExitGrace = 250ms;
// Length of the error and ready markers; the sample marker is one character longer. Anything
// shorter cannot be a marker line.
constexpr std::size_t kShortestMarkerLine = 15;

struct WorkerContext {
    ScanBatchSender scans;
    platform::Sender<std::string> errors;
    std::optional<TempScript> script;  // removed when the worker ends
    ToolSessionSpec spec;
    std::uint64_t scans_per_batch = 1;
    std::uint64_t capacity = 1;
    std::uint32_t dr_length = 0;
    std::shared_ptr<ScanTally> tally;

    // Never waits: a report after a stop request is dropped, and so is one that finds the
    // channel full (the window stops the capture on the first one it reads).
    void report(const platform::WorkerFlags& flags, std::string text) {
        if (flags.stop_was_requested()) return;
        (void)errors.try_send(std::move(text));
    }
    // Why the tool ended by itself. Sent even when a stop request came in meanwhile: the window
    // may well be stopping because it saw the worker end, and the reason must not be lost.
    void report_end(std::string text) { (void)errors.try_send(std::move(text)); }
};

void run_external_scan_worker(WorkerContext c, const platform::WorkerFlags& flags) {
    std::vector<std::string> args = c.spec.arguments;
    // The script path goes last, after the arguments from the spec.
    args.push_back(c.script->path().string());
    const ToolCommand command = batch_launcher_command(c.spec.program, args);
    platform::SpawnOptions options;
    options.program = command.program;
    options.args = command.args;
    auto child = platform::ChildProcess::spawn(options);
    if (!child) {
        // The flag is set before the report, and running is cleared last, so whoever sees the
        // worker stopped can already find the cause and the script file is gone.
        flags.ended_by_itself->store(true);
        c.report_end("Failed to start " + c.spec.program.string() + ": " + child.error().text());
        c.script.reset();
        flags.running->store(false);
        return;
    }

    auto give_up = std::make_shared<std::atomic<bool>>(false);
    // The readers watch both flags: give_up is raised when this function is left, stop_requested
    // when the user's side ends the capture.
    const ReaderAbandon abandon{{give_up, flags.stop_requested}};
    auto [line_tx, line_rx_value] = platform::make_bounded_channel<std::string>(kLineChannelDepth);
    std::optional<platform::Receiver<std::string>> line_rx(std::move(line_rx_value));
    // Declared before the thread that writes to it, so it outlives that thread on any way out.
    std::string stderr_text;
    std::jthread out_reader(pump_tool_stdout_lines, child->take_stdout(), std::move(line_tx), abandon);
    std::jthread err_reader([&stderr_text, pipe = child->take_stderr(), abandon]() mutable {
        stderr_text = collect_child_stderr(std::move(pipe), abandon);
    });
    // Whatever way this function is left, the readers are told to give up before they are joined.
    struct ReleaseReaders {
        // Locals are destroyed in reverse order, so this guard, declared after both jthreads,
        // raises the flag before their destructors join.
        std::shared_ptr<std::atomic<bool>>& flag;
        ~ReleaseReaders() { flag->store(true); }
    } release{give_up};

    const auto rate_origin = c.tally->rate_origin;
    bool ready = false;
    bool error_line_seen = false;
    std::uint64_t received = 0;
    std::uint64_t dropped = 0;
    std::vector<ScanRecord> batch;
    batch.reserve(c.scans_per_batch);

    while (flags.is_running()) {
        auto got = line_rx->recv_timeout(kLineWait);
        if (got.empty()) {
            // The child is checked only after a silent wait, so lines already queued are handled
            // before its exit ends the loop.
            if (child->try_wait()) break;
            continue;
        }
        // The stdout reader is gone: end of file, a read error, text that is not UTF-8 or a stop
        // request.
        if (got.disconnected()) break;
        const std::string_view line = base::trim_ascii_whitespace(*got);
        if (line.size() < kShortestMarkerLine) continue;
        if (line.starts_with(kErrorMarker)) {
            c.report(flags, c.spec.tool_name + " JTAG session failed: " +
                     std::string(base::trim_ascii_whitespace(line.substr(kErrorMarker.size()))));
            error_line_seen = true;
            break;
        }
        if (line.starts_with(kReadyMarker)) {
            ready = true;
            continue;
        }
        // A bare sample marker without data is skipped silently, like any other chatter from the
        // tool.
        if (line.size() <= kSampleMarker.size() || !line.starts_with(kSampleMarker)) continue;
        auto scan = parse_sample_line(line, c.dr_length);
        if (!scan) {
            c.report(flags, std::move(scan).error());
            // One unreadable sample is reported but does not end this loop.
            continue;
        }
        // Indices start at 0, so index 41 means 42 scans so far. Taking the maximum keeps the
        // count from falling if an index comes late, and the saturating add keeps the largest
        // index from wrapping to 0.
        received = std::max(received, base::sat_add(scan->scan_index, 1));
        batch.push_back(std::move(scan).value());
        if (batch.size() >= c.scans_per_batch) {
            dropped = send_scan_batch(c.scans, std::move(batch), received, dropped, rate_origin, c.capacity,
                                      c.scans_per_batch);
            c.tally->record(received, dropped);
            // The vector was moved from, so it is replaced by a known empty one before space is
            // reserved again.
            batch = {};
            batch.reserve(c.scans_per_batch);
        }
    }

    // Whether this end was asked for, as it stood when the loop ended.
    const bool asked_to_stop = flags.stop_was_requested();
    if (!asked_to_stop) flags.ended_by_itself->store(true);
    // Scans short of a full batch are still delivered, also after a stop request.
    if (!batch.empty())
        dropped = send_scan_batch(c.scans, std::move(batch), received, dropped, rate_origin, c.capacity,
                                  c.scans_per_batch);
    c.tally->record(received, dropped);
    // A stdout reader waiting on a full line channel wakes once the channel is gone.
    line_rx.reset();
    // After a stop request there is no grace period, as the exit code would not be reported
    // anyway.
    if (!asked_to_stop) child->wait_until(std::chrono::steady_clock::now() + kExitGrace);
    const platform::ExitStatus status = child->kill_tree();

    if (!asked_to_stop) {
        // The kill comes first because the readers finish at end of file, which needs the pipe's
        // writers gone. The join on err_reader must precede the use of stderr_text, which that
        // thread writes.
        out_reader.join();
        err_reader.join();
        const std::string diagnostic(base::trim_ascii_whitespace(stderr_text));
        // A tool that printed its own error line has been reported already; a second message would
        // only repeat the failure.
        if (!error_line_seen) {
            // The ready line separates a session that broke off from one that never got going;
            // only the former names the exit status.
            if (ready) {
                const bool known = status.code || status.signal;
                c.report_end(c.spec.tool_name + " JTAG session exited unexpectedly" +
                             (known ? " (" + exit_status_text(status) + ")" : std::string()) + ": " +
                             (diagnostic.empty() ? std::string("no diagnostic output") : diagnostic));
            } else {
                c.report_end(c.spec.tool_name + " JTAG session did not become ready: " +
                             (diagnostic.empty() ? std::string("the hardware tool exited without reporting a device")
                                                 : diagnostic));
            }
        }
    }
    c.script.reset();
    flags.running->store(false);
}

}  // namespace

CaptureStart start_tool_capture(const ScanSetup& setup, ToolSessionSpec spec, CaptureDescription description, LinkPtr link) {
    // Each refusal hands the link back through capture_refused, so the caller does not lose its
    // connection. This check comes before the script is written, so a bad setup leaves no file
    // behind.
    if (auto refused = check_scan_register_data(setup)) {
        return capture_refused(CaptureStartErrorKind::StartFailed, *refused, std::move(link));
    }
    auto script = TempScript::write(spec.script_name, spec.script_text);
    if (!script) {
        return capture_refused(CaptureStartErrorKind::StartFailed,
                               "Failed to write " + spec.tool_name + " Tcl script: " + script.error(), std::move(link));
    }

    description.worker_name = "External JTAG scan worker";
    ScanSessionStart start = open_scan_session(setup.scans_per_batch, setup.raw_buffer, kToolErrorChannelDepth,
                                               std::move(description));
    // Built now because spec is moved into the context next. For the same reason the context
    // copies the batch size before start.session is moved into the launch call.
    const std::string failure_prefix = "Failed to start the " + spec.tool_name + " scan worker: ";
    WorkerContext context{std::move(start.batches),
                          std::move(start.errors),
                          std::move(script).value(),
                          std::move(spec),
                          start.session.scans_per_batch,
                          start.tally->capacity,
                          setup.dr_length,
                          start.tally};
    return launch_scan_worker(std::move(start.session), std::move(link), std::move(context), run_external_scan_worker,
                              failure_prefix);
}

// Fills in a stream script and passes it to start_tool_capture. A missing tool is reported first
// and has its own error kind; the other refusals count as a failed start.
CaptureStart start_stream_capture(const ScanSetup& setup, StreamLaunch launch, LinkPtr link) {
    using Kind = CaptureStartErrorKind;
    if (!launch.program) return capture_refused(Kind::ToolNotFound, launch.program.error(), std::move(link));
    // The register data is checked here as well as in start_tool_capture, because it is formatted
    // as hex below, before that function runs.
    if (auto refused = check_scan_register_data(setup)) return capture_refused(Kind::StartFailed, *refused, std::move(link));
    if (!launch.selection_tcl) return capture_refused(Kind::StartFailed, launch.selection_tcl.error(), std::move(link));
    const StreamScriptValues values{setup.ir_length, format_register_hex(setup.ir_bytes, setup.ir_length), setup.dr_length,
                                    format_register_hex(setup.dr_fill, setup.dr_length), *launch.selection_tcl};
    // Braced initialisers are evaluated from left to right, and stream_script only reads values,
    // which was built before any part of launch is moved.
    ToolSessionSpec spec{*launch.program, std::move(launch.arguments), std::move(launch.script_name),
                         launch.stream_script(values), std::move(launch.tool_name)};
    CaptureDescription description;
    description.timestamp_source = std::move(launch.timestamp_source);
    description.status_template = std::move(launch.status_template);
    return start_tool_capture(setup, std::move(spec), std::move(description), std::move(link));
}

}  // namespace qv::backends::tool_session
