#include "backends/debug_probe/openocd_session.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

#include "platform/entry_status.h"
#include "platform/loopback_socket.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "platform/text_files.h"

namespace qv::backends::debug_probe {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct OpenOcdSession::Live {
    platform::ChildProcess child;
    std::optional<platform::LoopbackStream> link;
    fs::path log;
    std::chrono::milliseconds request_timeout;
    // Once a reply is lost the conversation is out of step; every later request fails alike.
    std::optional<ProbeError> broken;
    // Set once attached: from then on openocd's log may hold lines of earlier, unrelated
    // failures, so its exit is told by its status alone.
    bool attached = false;

    // "openocd exited (status N)" once openocd has ended, else nothing.
    std::optional<std::string> exit_reason() {
        const auto status = child.try_wait();
        if (!status) return std::nullopt;
        if (status->code) return "openocd exited (status " + std::to_string(*status->code) + ")";
        return "openocd exited (signal " + std::to_string(status->signal.value_or(0)) + ")";
    }

    // What openocd said last before it failed, or a plain account when its log holds nothing.
    std::string last_words(std::string_view fallback) const {
        auto text = platform::read_text_file_limited(log);
        std::string line = text ? last_error_line(*text) : std::string();
        return line.empty() ? std::string(fallback) : line;
    }

    // The error for a connection that ended: openocd's own exit when it has gone.
    ProbeError lost_connection() {
        const auto end = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < end) {
            if (child.try_wait()) {
                if (attached) return ProbeError(ProbeErrorKind::OpenOcdStopped, *exit_reason());
                return ProbeError(ProbeErrorKind::OpenOcdStopped, last_words("it exited."));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ProbeError(ProbeErrorKind::ConnectionLost);
    }

    Result<std::string, ProbeError> exchange(std::string_view command, std::chrono::milliseconds timeout) {
        if (broken) return err(*broken);
        auto fail = [&](ProbeError error) -> Result<std::string, ProbeError> {
            broken = error;
            return err(std::move(error));
        };
        if (!link->send_all(wrap_command(command) + kTclMessageEnd)) return fail(lost_connection());
        const auto deadline = Clock::now() + timeout;
        std::string reply;
        char buffer[4096];
        while (reply.empty() || reply.back() != kTclMessageEnd) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return fail(ProbeError(ProbeErrorKind::TimedOut));
            const auto got = link->recv_within(buffer, left);
            if (got.outcome == platform::RecvOutcome::TimedOut) continue;
            if (got.outcome != platform::RecvOutcome::Bytes) return fail(lost_connection());
            reply.append(buffer, got.size);
        }
        reply.pop_back();
        auto result = unwrap_reply(reply);
        if (!result && result.error().kind == ProbeErrorKind::CommandFailed && result.error().detail.empty())
            result.error().detail = last_words("no reason given.");
        return result;
    }

    void end() {
        if (link && !broken) {
            // Best effort: openocd closes the port as it shuts down.
            (void)link->send_all(std::string("shutdown") + kTclMessageEnd);
        }
        link.reset();
        child.wait_until(Clock::now() + std::chrono::seconds(3));
        child.kill_tree();
        std::error_code ignored;
        fs::remove(log, ignored);
    }
};

namespace {

std::vector<std::string> openocd_arguments(const DebugProbeEntry& probe, const std::string& target_config,
                                           const fs::path& log, std::uint16_t tcl_port, const SessionOptions& options) {
    std::vector<std::string> args = {"-s", options.scripts.string(), "-l", log.string()};
    if (options.adapter_commands_for_tests) {
        args.insert(args.end(), {"-c", *options.adapter_commands_for_tests});
    } else {
        args.insert(args.end(), {"-f", probe.interface_config});
        if (probe.serial_number) args.insert(args.end(), {"-c", "adapter serial " + *probe.serial_number});
    }
    args.insert(args.end(), {"-c", "bindto 127.0.0.1; gdb_port disabled; telnet_port disabled; tcl_port " +
                                       std::to_string(tcl_port),
                             "-f", target_config});
    return args;
}

}  // namespace

OpenOcdSession::OpenOcdSession(std::unique_ptr<Live> live) : live_(std::move(live)) {}
OpenOcdSession::OpenOcdSession(OpenOcdSession&&) noexcept = default;
OpenOcdSession& OpenOcdSession::operator=(OpenOcdSession&& other) noexcept {
    if (this != &other) {
        close();
        live_ = std::move(other.live_);
    }
    return *this;
}
OpenOcdSession::~OpenOcdSession() { close(); }

Result<OpenOcdSession, ProbeError> OpenOcdSession::attach(const DebugProbeEntry& probe, std::string_view core_type,
                                                          const SessionOptions& options) {
    const auto program = platform::find_program(options.program);
    if (!program || !platform::entry_status(*program)) return err(ProbeError(ProbeErrorKind::OpenOcdNotFound));
    const std::string config = target_config(load_target_registry(options.scripts), core_type);
    if (config.empty()) return err(ProbeError(ProbeErrorKind::UnknownTarget, std::string(core_type)));

    // A port free now; openocd takes it a moment later (a rare clash reads as openocd stopping).
    std::uint16_t tcl_port = 0;
    if (auto probe_port = platform::LoopbackListener::bind(0, 1)) tcl_port = probe_port->port();
    if (tcl_port == 0) return err(ProbeError(ProbeErrorKind::NoFreePort));

    auto dir = platform::private_temp_dir();
    if (!dir) return err(ProbeError(ProbeErrorKind::StartFailed, dir.error()));
    auto log = platform::create_private_file(*dir, "openocd-", ".log");
    if (!log) return err(ProbeError(ProbeErrorKind::StartFailed, log.error()));

    platform::SpawnOptions spawn;
    spawn.program = options.program;
    spawn.args = openocd_arguments(probe, config, log->path, tcl_port, options);
    auto child = platform::ChildProcess::spawn(spawn);
    if (!child) {
        std::error_code ignored;
        fs::remove(log->path, ignored);
        return err(ProbeError(ProbeErrorKind::StartFailed, child.error().text()));
    }
    auto live = std::make_unique<Live>(Live{std::move(*child), std::nullopt, log->path, options.request_timeout, {}});
    OpenOcdSession session(std::move(live));
    Live& l = *session.live_;

    const auto deadline = Clock::now() + options.attach_timeout;
    while (!l.link) {
        if (l.child.try_wait()) return err(ProbeError(ProbeErrorKind::OpenOcdStopped, l.last_words("it exited.")));
        if (auto stream = platform::connect_loopback(tcl_port)) {
            l.link.emplace(std::move(*stream));
            break;
        }
        if (Clock::now() >= deadline) return err(ProbeError(ProbeErrorKind::NotReady));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // `init` examines the target as it is: no reset is asked for.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    auto init = l.exchange("init", std::max(left, std::chrono::milliseconds(1000)));
    if (!init) {
        ProbeError error = std::move(init).error();
        if (error.kind != ProbeErrorKind::CommandFailed) return err(std::move(error));
        return err(ProbeError(ProbeErrorKind::AttachFailed, l.last_words(error.detail)));
    }
    auto examined = session.request("[lindex [target names] 0] was_examined");
    if (!examined) return err(std::move(examined).error());
    if (*examined != "1")
        return err(ProbeError(ProbeErrorKind::AttachFailed, l.last_words("the core did not answer.")));
    l.attached = true;
    return session;
}

Result<std::string, ProbeError> OpenOcdSession::request(std::string_view command) {
    if (!live_) return err(ProbeError(ProbeErrorKind::SessionClosed));
    return live_->exchange(command, live_->request_timeout);
}

Result<std::size_t, ProbeError> OpenOcdSession::core_count() {
    auto reply = request("llength [target names]");
    if (!reply) return err(std::move(reply).error());
    return parse_count(*reply);
}

// Refuses an index past the last core before any request names it.
Result<std::string, ProbeError> OpenOcdSession::checked_core(std::size_t core) {
    auto count = core_count();
    if (!count) return err(std::move(count).error());
    if (core >= *count) return err(ProbeError(ProbeErrorKind::NoSuchCore, std::to_string(core)));
    return std::string("[lindex [target names] ") + std::to_string(core) + "]";
}

Result<CoreState, ProbeError> OpenOcdSession::core_state(std::size_t core) {
    auto target = checked_core(core);
    if (!target) return err(std::move(target).error());
    auto reply = request(core_state_command(core));
    if (!reply) return err(std::move(reply).error());
    return parse_core_state(*reply);
}

Result<std::vector<std::uint32_t>, ProbeError> OpenOcdSession::read_words(std::size_t core, std::uint64_t address,
                                                                          std::size_t count) {
    if (count == 0) return std::vector<std::uint32_t>{};
    auto target = checked_core(core);
    if (!target) return err(std::move(target).error());
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(address));
    auto reply = request(*target + " mdw " + hex + " " + std::to_string(count));
    if (!reply) return err(std::move(reply).error());
    return parse_memory_words(*reply, address, count);
}

std::optional<std::string> OpenOcdSession::ended() {
    if (!live_) return std::nullopt;
    return live_->exit_reason();
}

void OpenOcdSession::close() {
    if (!live_) return;
    live_->end();
    live_.reset();
}

}  // namespace qv::backends::debug_probe
