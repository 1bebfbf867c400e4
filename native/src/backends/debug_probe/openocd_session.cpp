/*
 * Starts an openocd process for one probe and core type, attaches to the target, and turns core
 * queries and memory reads into Tcl requests. Attaching must succeed before there is a session to
 * use; afterwards the public queries go through `request`, which maps process failures to probe
 * errors. Core indexes are checked against a cached core count before they are put into a command.
 * All state sits behind one pointer, and a null pointer means the session was closed or moved
 * from.
 */
#include "backends/debug_probe/openocd_session.h"

#include <algorithm>
#include <cstdio>

#include "backends/openocd_tcl/openocd_process.h"
#include "backends/openocd_tcl/tcl_messages.h"
#include "backends/openocd_tcl/tcl_words.h"
#include "platform/entry_status.h"
#include "platform/process.h"

namespace qv::backends::debug_probe {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct OpenOcdSession::Live {
    openocd_tcl::OpenOcdProcess process;
    // Set once attached: from then on openocd's log may hold lines of earlier, unrelated
    // failures, so its exit is told by its status alone.
    bool attached = false;
    // The target list is fixed once openocd has started: counted once, a read is one request.
    std::optional<std::size_t> cores;

    // "openocd exited (status N)" once openocd has ended, else nothing.
    std::optional<std::string> exit_reason() {
        const auto status = process.exit_status();
        if (!status) return std::nullopt;
        // An exit code is preferred; without one the process is taken to have ended by a signal,
        // shown as 0 if none was recorded.
        if (status->code) return "openocd exited (status " + std::to_string(*status->code) + ")";
        return "openocd exited (signal " + std::to_string(status->signal.value_or(0)) + ")";
    }
};

namespace {

// The session's kind for a failure of the openocd process, with its detail.
ProbeError probe_error(const openocd_tcl::OpenOcdError& error) {
    using O = openocd_tcl::OpenOcdErrorKind;
    switch (error.kind) {
        case O::NotFound: return ProbeError(ProbeErrorKind::OpenOcdNotFound);
        case O::StartFailed: return ProbeError(ProbeErrorKind::StartFailed, error.detail);
        case O::NoFreePort: return ProbeError(ProbeErrorKind::NoFreePort);
        case O::NotReady: return ProbeError(ProbeErrorKind::NotReady);
        case O::Stopped: return ProbeError(ProbeErrorKind::OpenOcdStopped, error.detail);
        case O::TimedOut: return ProbeError(ProbeErrorKind::TimedOut);
        case O::ConnectionLost: return ProbeError(ProbeErrorKind::ConnectionLost);
        case O::CommandFailed: return ProbeError(ProbeErrorKind::CommandFailed, error.detail);
        case O::UnexpectedReply: return ProbeError(ProbeErrorKind::UnexpectedReply, error.detail);
        case O::Closed: return ProbeError(ProbeErrorKind::SessionClosed);
    }
    return ProbeError(ProbeErrorKind::SessionClosed);
}

// The serial number is what the USB device says of itself: OpenOCD reads the -c text as Tcl, so
// a serial with brackets, '$' or blanks would run commands rather than name the probe.
Result<std::vector<std::string>, ProbeError> adapter_arguments(const DebugProbeEntry& probe, const SessionOptions& options) {
    // The scripts folder is passed first, as the configuration names that follow, such as
    // "interface/stlink.cfg", are relative to it.
    std::vector<std::string> args = {"-s", options.scripts.string()};
    if (options.adapter_commands_for_tests) {
        // These commands replace the serial number selection as well as the interface file.
        args.insert(args.end(), {"-c", *options.adapter_commands_for_tests});
    } else {
        args.insert(args.end(), {"-f", probe.interface_config});
        if (probe.serial_number) {
            if (!openocd_tcl::is_plain_word(*probe.serial_number))
                return err(ProbeError(ProbeErrorKind::UnsafeSerialNumber, "\"" + openocd_tcl::shown_reply(*probe.serial_number) + "\""));
            args.insert(args.end(), {"-c", "adapter serial " + *probe.serial_number});
        }
    }
    return args;
}

}  // namespace

OpenOcdSession::OpenOcdSession(std::unique_ptr<Live> live) : live_(std::move(live)) {}
// Moving leaves the source with a null pointer, so its destructor closes nothing.
OpenOcdSession::OpenOcdSession(OpenOcdSession&&) noexcept = default;
OpenOcdSession& OpenOcdSession::operator=(OpenOcdSession&& other) noexcept {
    // Without this test, assigning a session to itself would close it. Otherwise the openocd
    // already held is shut down before the other one is taken over.
    if (this != &other) {
        close();
        live_ = std::move(other.live_);
    }
    return *this;
}
OpenOcdSession::~OpenOcdSession() { close(); }

// The program, core type and serial number are checked before anything is started. Once `session`
// exists, each early error return destroys it, which also closes openocd.
Result<OpenOcdSession, ProbeError> OpenOcdSession::attach(const DebugProbeEntry& probe, std::string_view core_type,
                                                          const SessionOptions& options) {
    const auto program = platform::find_program(options.program);
    if (!program || !platform::entry_status(*program)) return err(ProbeError(ProbeErrorKind::OpenOcdNotFound));
    const std::string config = target_config(load_target_registry(options.scripts), core_type);
    if (config.empty()) return err(ProbeError(ProbeErrorKind::UnknownTarget, std::string(core_type)));

    openocd_tcl::ProcessOptions process_options;
    process_options.program = options.program;
    auto adapter = adapter_arguments(probe, options);
    if (!adapter) return err(std::move(adapter).error());
    process_options.args_before_port = std::move(adapter).value();
    process_options.args_after_port = {"-f", config};
    process_options.start_timeout = options.attach_timeout;
    process_options.request_timeout = options.request_timeout;
    // Taken before the start, so that starting and `init` draw on the same attach timeout.
    const auto deadline = Clock::now() + options.attach_timeout;
    auto process = openocd_tcl::OpenOcdProcess::start(process_options);
    if (!process) return err(probe_error(process.error()));
    OpenOcdSession session(std::make_unique<Live>(Live{.process = std::move(process).value(), .attached = false, .cores = std::nullopt}));
    openocd_tcl::OpenOcdProcess& p = session.live_->process;

    // `init` examines the target as it is: no reset is asked for.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // `init` gets at least one second even if starting used up the time. With a 20 s timeout and
    // 19.7 s spent, 300 ms are left and 1000 ms are granted, so attaching can run past the
    // timeout.
    auto init = p.request_within("init", std::max(left, std::chrono::milliseconds(1000)));
    if (!init) {
        const openocd_tcl::OpenOcdError& error = init.error();
        // Only a refusal of `init` itself becomes AttachFailed with openocd's last words; a
        // timeout, lost connection or exit keeps its own kind.
        if (error.kind != openocd_tcl::OpenOcdErrorKind::CommandFailed) return err(probe_error(error));
        return err(ProbeError(ProbeErrorKind::AttachFailed, p.last_words(error.detail)));
    }
    // A successful `init` does not prove that the core responded, so the first target is asked
    // whether it was examined.
    auto examined = session.request("[lindex [target names] 0] was_examined");
    if (!examined) return err(std::move(examined).error());
    if (*examined != "1")
        return err(ProbeError(ProbeErrorKind::AttachFailed, p.last_words("the core did not answer.")));
    // Set last, so that an exit during attaching is still reported with the detail from the
    // process.
    session.live_->attached = true;
    return session;
}

Result<std::string, ProbeError> OpenOcdSession::request(std::string_view command) {
    if (!live_) return err(ProbeError(ProbeErrorKind::SessionClosed));
    auto reply = live_->process.request(command);
    if (!reply) {
        // If no exit status can be had yet, the process's own error is returned below.
        if (reply.error().kind == openocd_tcl::OpenOcdErrorKind::Stopped && live_->attached) {
            if (auto reason = live_->exit_reason()) return err(ProbeError(ProbeErrorKind::OpenOcdStopped, *reason));
        }
        return err(probe_error(reply.error()));
    }
    return std::move(reply).value();
}

Result<std::size_t, ProbeError> OpenOcdSession::core_count() {
    if (live_ && live_->cores) return *live_->cores;
    auto reply = request("llength [target names]");
    if (!reply) return err(std::move(reply).error());
    auto count = parse_count(*reply);
    // Only a count that could be parsed is stored; after a failure the next call asks again.
    if (count && live_) live_->cores = *count;
    return count;
}

// Refuses an index past the last core before any request names it.
Result<std::string, ProbeError> OpenOcdSession::checked_core(std::size_t core) {
    auto count = core_count();
    if (!count) return err(std::move(count).error());
    if (core >= *count) return err(ProbeError(ProbeErrorKind::NoSuchCore, std::to_string(core)));
    // The result is Tcl text that openocd evaluates within the command: core 1 gives "[lindex
    // [target names] 1]".
    return std::string("[lindex [target names] ") + std::to_string(core) + "]";
}

Result<CoreState, ProbeError> OpenOcdSession::core_state(std::size_t core) {
    // Called for its range check alone; the command is built from the index, not from `target`.
    auto target = checked_core(core);
    if (!target) return err(std::move(target).error());
    auto reply = request(core_state_command(core));
    if (!reply) return err(std::move(reply).error());
    return parse_core_state(*reply);
}

Result<std::vector<std::uint32_t>, ProbeError> OpenOcdSession::read_words(std::size_t core, std::uint64_t address,
                                                                          std::size_t count) {
    // Returns before the session and the core index are checked, so an empty read succeeds even
    // after close.
    if (count == 0) return std::vector<std::uint32_t>{};
    auto target = checked_core(core);
    if (!target) return err(std::move(target).error());
    // A 64-bit address needs at most 19 characters: "0x", 16 digits and the terminating null.
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(address));
    // Four words at 0x20000000 on core 0 become "[lindex [target names] 0] mdw 0x20000000 4".
    auto reply = request(*target + " mdw " + hex + " " + std::to_string(count));
    if (!reply) return err(std::move(reply).error());
    return parse_memory_words(*reply, address, count);
}

std::optional<std::string> OpenOcdSession::ended() {
    if (!live_) return std::nullopt;
    return live_->exit_reason();
}

// Can be called repeatedly, as the destructor does after an explicit close. The process is closed
// before its owner is destroyed, and the null pointer makes later requests give SessionClosed.
void OpenOcdSession::close() {
    if (!live_) return;
    live_->process.close();
    live_.reset();
}

}  // namespace qv::backends::debug_probe
