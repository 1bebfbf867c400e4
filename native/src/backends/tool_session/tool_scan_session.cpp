#include "backends/tool_session/tool_scan_session.h"

#include <chrono>
#include <exception>
#include <system_error>

#include "base/ascii_trim.h"
#include "backends/tool_session/tcl_selection.h"
#include "backends/tool_session/temp_script.h"
#include "backends/tool_session/tool_runs.h"
#include "platform/process.h"
#include "base/saturating.h"
#include "backends/tool_session/tool_output_readers.h"
#include "backends/tool_session/tool_sample_line.h"
#include "backends/tool_session/tool_stream_scripts.h"

namespace qv::backends::tool_session {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kLineChannelDepth = 1024;
constexpr auto kLineWait = 100ms;
// A tool whose output ended on its own gets this long to exit before its group is killed, so its
// own exit code can be reported.
constexpr auto kExitGrace = 250ms;
constexpr std::size_t kShortestMarkerLine = 15;

struct WorkerContext {
    ScanBatchSender scans;
    platform::Sender<std::string> errors;
    std::optional<TempScript> script;  // removed when the worker ends
    ToolSessionSpec spec;
    std::shared_ptr<std::atomic<bool>> running;
    std::shared_ptr<std::atomic<bool>> stop_requested;
    std::uint64_t scans_per_batch = 1;
    std::uint64_t capacity = 1;
    std::uint32_t dr_length = 0;
    std::shared_ptr<ScanTally> tally;
    std::shared_ptr<std::atomic<bool>> ended_by_itself = std::make_shared<std::atomic<bool>>(false);

    // Never waits: a report after a stop request is dropped, and so is one that finds the
    // channel full (the window stops the capture on the first one it reads).
    void report(std::string text) {
        if (stop_requested->load()) return;
        (void)errors.try_send(std::move(text));
    }
    // Why the tool ended by itself. Sent even when a stop request came in meanwhile: the window
    // may well be stopping because it saw the worker end, and the reason must not be lost.
    void report_end(std::string text) { (void)errors.try_send(std::move(text)); }
};

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

void run_external_scan_worker(WorkerContext& c) {
    std::vector<std::string> args = c.spec.arguments;
    args.push_back(c.script->path().string());
    const ToolCommand command = batch_launcher_command(c.spec.program, args);
    platform::SpawnOptions options;
    options.program = command.program;
    options.args = command.args;
    auto child = platform::ChildProcess::spawn(options);
    if (!child) {
        c.ended_by_itself->store(true);
        c.report_end("Failed to start " + c.spec.program.string() + ": " + child.error().text());
        c.script.reset();
        c.running->store(false);
        return;
    }

    auto give_up = std::make_shared<std::atomic<bool>>(false);
    const ReaderAbandon abandon{{give_up, c.stop_requested}};
    auto [line_tx, line_rx_value] = platform::make_bounded_channel<std::string>(kLineChannelDepth);
    std::optional<platform::Receiver<std::string>> line_rx(std::move(line_rx_value));
    std::string stderr_text;
    std::jthread out_reader(pump_tool_stdout_lines, child->take_stdout(), std::move(line_tx), abandon);
    std::jthread err_reader([&stderr_text, pipe = child->take_stderr(), abandon]() mutable {
        stderr_text = collect_child_stderr(std::move(pipe), abandon);
    });
    // Whatever way this function is left, the readers are told to give up before they are joined.
    struct ReleaseReaders {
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

    while (c.running->load()) {
        auto got = line_rx->recv_timeout(kLineWait);
        if (got.empty()) {
            if (child->try_wait()) break;
            continue;
        }
        if (got.disconnected()) break;
        const std::string_view line = base::trim_ascii_whitespace(*got);
        if (line.size() < kShortestMarkerLine) continue;
        if (starts_with(line, kErrorMarker)) {
            c.report(c.spec.tool_name + " JTAG session failed: " +
                     std::string(base::trim_ascii_whitespace(line.substr(kErrorMarker.size()))));
            error_line_seen = true;
            break;
        }
        if (starts_with(line, kReadyMarker)) {
            ready = true;
            continue;
        }
        if (line.size() <= kSampleMarker.size() || !starts_with(line, kSampleMarker)) continue;
        auto scan = parse_sample_line(line, c.dr_length);
        if (!scan) {
            c.report(std::move(scan).error());
            continue;
        }
        received = std::max(received, base::sat_add(scan->scan_index, 1));
        batch.push_back(std::move(scan).value());
        if (batch.size() >= c.scans_per_batch) {
            dropped = send_scan_batch(c.scans, std::move(batch), received, dropped, rate_origin, c.capacity,
                                      c.scans_per_batch);
            c.tally->record(received, dropped);
            batch = {};
            batch.reserve(c.scans_per_batch);
        }
    }

    // Whether this end was asked for, as it stood when the loop ended.
    const bool asked_to_stop = c.stop_requested->load();
    if (!asked_to_stop) c.ended_by_itself->store(true);
    if (!batch.empty())
        dropped = send_scan_batch(c.scans, std::move(batch), received, dropped, rate_origin, c.capacity,
                                  c.scans_per_batch);
    c.tally->record(received, dropped);
    // A stdout reader waiting on a full line channel wakes once the channel is gone.
    line_rx.reset();
    if (!asked_to_stop) child->wait_until(std::chrono::steady_clock::now() + kExitGrace);
    const platform::ExitStatus status = child->kill_tree();

    if (!asked_to_stop) {
        out_reader.join();
        err_reader.join();
        const std::string diagnostic(base::trim_ascii_whitespace(stderr_text));
        if (!error_line_seen) {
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
    c.running->store(false);
}

}  // namespace

Result<ExternalScanSession, std::string> spawn_external_scan_worker(const ScanSetup& setup, ToolSessionSpec spec,
                                                                    StreamTool tool) {
    if (auto refused = check_scan_register_data(setup)) return err(*refused);
    auto script = TempScript::write(spec.script_name, spec.script_text);
    if (!script) return err("Failed to write " + spec.tool_name + " Tcl script: " + script.error());

    const ScanChannelSizing sizing = scan_channel_sizing(setup.scans_per_batch, setup.raw_buffer);
    auto [scan_tx, scan_rx] = make_scan_channel(sizing.channel_depth);
    auto [error_tx, error_rx] = platform::make_bounded_channel<std::string>(kToolErrorChannelDepth);

    ExternalScanSession session{tool,
                                std::move(scan_rx),
                                std::move(error_rx),
                                ScanStats{},
                                std::make_shared<std::atomic<bool>>(true),
                                std::make_shared<std::atomic<bool>>(false),
                                sizing.scans_per_batch,
                                script->path(),
                                std::make_shared<ScanTally>(),
                                {}};
    session.tally->capacity = sizing.raw_buffer;
    session.stats.capacity = sizing.raw_buffer;
    session.stats.running = true;

    auto context = std::make_shared<WorkerContext>(WorkerContext{std::move(scan_tx), std::move(error_tx),
                                                                 std::move(script).value(), std::move(spec),
                                                                 session.running, session.stop_requested,
                                                                 sizing.scans_per_batch, sizing.raw_buffer,
                                                                 setup.dr_length, session.tally});
    std::promise<void> finished;
    auto finished_future = finished.get_future();
    try {
        std::thread thread([context, finished = std::move(finished)]() mutable {
            try {
                run_external_scan_worker(*context);
                finished.set_value();
            } catch (...) {
                context->running->store(false);
                finished.set_exception(std::current_exception());
            }
        });
        session.worker = ExternalScanWorker(std::move(thread), std::move(finished_future), session.running,
                                            session.stop_requested, context->ended_by_itself);
    } catch (const std::system_error& e) {
        return err("Failed to start the " + context->spec.tool_name + " scan worker: " + std::string(e.what()));
    }
    return session;
}

Result<ExternalScanSession, std::string> start_quartus_stream_session(const ScanSetup& setup,
                                                                      const std::optional<std::string>& cable_name,
                                                                      const ToolSearchEnv& env) {
    auto program = find_quartus_bin("quartus_stp", env);
    if (!program) return err(program.error());
    if (auto refused = check_scan_register_data(setup)) return err(*refused);
    auto fragment = quartus_cable_selection_tcl(cable_name);
    if (!fragment) return err(fragment.error());
    const StreamScriptValues values{setup.ir_length, format_register_hex(setup.ir_bytes, setup.ir_length),
                                    setup.dr_length, format_register_hex(setup.dr_fill, setup.dr_length),
                                    *fragment};
    ToolSessionSpec spec{*program, {"-t"}, "quartus_stream", quartus_stream_script(values), "Quartus"};
    return spawn_external_scan_worker(setup, std::move(spec), StreamTool::Quartus);
}

Result<ExternalScanSession, std::string> start_vivado_stream_session(const ScanSetup& setup,
                                                                     const std::optional<std::string>& cable_serial,
                                                                     const ToolSearchEnv& env) {
    auto launcher = find_vivado_launcher(env);
    if (!launcher) return err(launcher.error());
    if (auto refused = check_scan_register_data(setup)) return err(*refused);
    auto fragment = vivado_target_selection_tcl(cable_serial);
    if (!fragment) return err(fragment.error());
    const StreamScriptValues values{setup.ir_length, format_register_hex(setup.ir_bytes, setup.ir_length),
                                    setup.dr_length, format_register_hex(setup.dr_fill, setup.dr_length),
                                    *fragment};
    ToolSessionSpec spec{*launcher,
                         {"-mode", "batch", "-nolog", "-nojournal", "-notrace", "-source"},
                         "vivado_stream",
                         vivado_stream_script(values),
                         "Vivado"};
    return spawn_external_scan_worker(setup, std::move(spec), StreamTool::Vivado);
}

ExternalScanWorker::ExternalScanWorker(std::thread thread, std::future<void> finished,
                                       std::shared_ptr<std::atomic<bool>> running,
                                       std::shared_ptr<std::atomic<bool>> stop_requested,
                                       std::shared_ptr<std::atomic<bool>> ended_by_itself)
    : thread_(std::move(thread)),
      finished_(std::move(finished)),
      running_(std::move(running)),
      stop_requested_(std::move(stop_requested)),
      ended_by_itself_(std::move(ended_by_itself)) {}

ExternalScanWorker& ExternalScanWorker::operator=(ExternalScanWorker&& other) noexcept {
    if (this != &other) {
        stop_and_wait();
        thread_ = std::move(other.thread_);
        finished_ = std::move(other.finished_);
        running_ = std::move(other.running_);
        stop_requested_ = std::move(other.stop_requested_);
        ended_by_itself_ = std::move(other.ended_by_itself_);
    }
    return *this;
}

ExternalScanWorker::~ExternalScanWorker() { stop_and_wait(); }

void ExternalScanWorker::stop_and_wait() {
    if (stop_requested_) stop_requested_->store(true);
    if (running_) running_->store(false);
    if (thread_.joinable()) thread_.join();
}

Result<ScanStats, std::string> ExternalScanWorker::join(const ScanStats& stats, platform::Receiver<std::string>* errors) {
    // The order matters: a worker that sees `running` cleared must already see the request.
    if (stop_requested_) stop_requested_->store(true);
    if (running_) running_->store(false);
    if (!thread_.joinable() || !finished_.valid()) return err(std::string("External JTAG scan worker is missing"));
    thread_.join();
    try {
        finished_.get();
    } catch (...) {
        return err(std::string("External JTAG scan worker terminated unexpectedly"));
    }
    if (errors) {
        auto report = errors->try_recv();
        if (report.has_value()) return err(std::move(*report));
    }
    // Whether the worker was still capturing when the stop came: the caller may already have
    // cleared `running` itself, so the worker's own account is what counts.
    if (ended_by_itself_ && ended_by_itself_->load())
        return err(std::string("External JTAG scan worker terminated before stop"));
    ScanStats final_stats = stats;
    final_stats.running = false;
    return final_stats;
}

Result<ScanStats, std::string> join_external_scan_worker(ExternalScanSession& session) {
    return session.worker.join(session.stats, &session.errors);
}

ExternalScanStop stop_external_scan_session(ExternalScanSession& session) {
    ExternalScanStop out;
    out.result = join_external_scan_worker(session);
    DrainedScans drained = drain_scan_batches(session.scans);
    if (out.result.ok() && drained.last_stats) {
        ScanStats last = *drained.last_stats;
        last.running = false;
        out.result = last;
    }
    out.scans = std::move(drained.scans);
    return out;
}

}  // namespace qv::backends::tool_session