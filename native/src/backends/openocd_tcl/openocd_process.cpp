#include "backends/openocd_tcl/openocd_process.h"

#include <system_error>
#include <thread>

#include "backends/openocd_tcl/tcl_messages.h"
#include "platform/entry_status.h"
#include "platform/loopback_socket.h"
#include "platform/temp_dir.h"
#include "platform/text_files.h"

namespace qv::backends::openocd_tcl {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct OpenOcdProcess::Live {
    platform::ChildProcess child;
    std::optional<platform::LoopbackStream> link;
    fs::path log;
    std::chrono::milliseconds request_timeout;
    std::optional<OpenOcdError> broken;

    std::string last_words(std::string_view fallback) const {
        auto text = platform::read_text_file_limited(log);
        std::string line = text ? last_error_line(*text) : std::string();
        return line.empty() ? std::string(fallback) : line;
    }

    // The error for a connection that ended: openocd's own exit when it has gone.
    OpenOcdError lost_connection() {
        const auto end = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < end) {
            if (child.try_wait()) return OpenOcdError(OpenOcdErrorKind::Stopped, last_words("it exited."));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return OpenOcdError(OpenOcdErrorKind::ConnectionLost);
    }

    Result<std::string, OpenOcdError> exchange(std::string_view command, std::chrono::milliseconds timeout) {
        if (broken) return err(*broken);
        auto fail = [&](OpenOcdError error) -> Result<std::string, OpenOcdError> {
            broken = error;
            return err(std::move(error));
        };
        if (!link->send_all(wrap_command(command) + kTclMessageEnd)) return fail(lost_connection());
        const auto deadline = Clock::now() + timeout;
        std::string reply;
        char buffer[16384];
        while (reply.empty() || reply.back() != kTclMessageEnd) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return fail(OpenOcdError(OpenOcdErrorKind::TimedOut));
            const auto got = link->recv_within(buffer, left);
            if (got.outcome == platform::RecvOutcome::TimedOut) continue;
            if (got.outcome != platform::RecvOutcome::Bytes) return fail(lost_connection());
            reply.append(buffer, got.size);
        }
        reply.pop_back();
        auto result = unwrap_reply(reply);
        if (!result && result.error().kind == OpenOcdErrorKind::CommandFailed && result.error().detail.empty())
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

OpenOcdProcess::OpenOcdProcess(std::unique_ptr<Live> live) : live_(std::move(live)) {}
OpenOcdProcess::OpenOcdProcess(OpenOcdProcess&&) noexcept = default;
OpenOcdProcess& OpenOcdProcess::operator=(OpenOcdProcess&& other) noexcept {
    if (this != &other) {
        close();
        live_ = std::move(other.live_);
    }
    return *this;
}
OpenOcdProcess::~OpenOcdProcess() { close(); }

Result<OpenOcdProcess, OpenOcdError> OpenOcdProcess::start(const ProcessOptions& options) {
    const auto program = platform::find_program(options.program);
    if (!program || !platform::entry_status(*program)) return err(OpenOcdError(OpenOcdErrorKind::NotFound));

    // A port free now; openocd takes it a moment later (a rare clash reads as openocd stopping).
    std::uint16_t tcl_port = 0;
    if (auto probe_port = platform::LoopbackListener::bind(0, 1)) tcl_port = probe_port->port();
    if (tcl_port == 0) return err(OpenOcdError(OpenOcdErrorKind::NoFreePort));

    auto dir = platform::private_temp_dir();
    if (!dir) return err(OpenOcdError(OpenOcdErrorKind::StartFailed, dir.error()));
    auto log = platform::create_private_file(*dir, "openocd-", ".log");
    if (!log) return err(OpenOcdError(OpenOcdErrorKind::StartFailed, log.error()));

    platform::SpawnOptions spawn;
    spawn.program = options.program;
    spawn.outlive_spawning_thread = options.outlive_starting_thread;
    spawn.args = {"-l", log->path.string()};
    spawn.args.insert(spawn.args.end(), options.args_before_port.begin(), options.args_before_port.end());
    spawn.args.insert(spawn.args.end(), {"-c", "bindto 127.0.0.1; gdb_port disabled; telnet_port disabled; tcl_port " +
                                                   std::to_string(tcl_port)});
    spawn.args.insert(spawn.args.end(), options.args_after_port.begin(), options.args_after_port.end());
    auto child = platform::ChildProcess::spawn(spawn);
    if (!child) {
        std::error_code ignored;
        fs::remove(log->path, ignored);
        return err(OpenOcdError(OpenOcdErrorKind::StartFailed, child.error().text()));
    }
    auto live = std::make_unique<Live>(Live{std::move(*child), std::nullopt, log->path, options.request_timeout, {}});
    OpenOcdProcess process(std::move(live));
    Live& l = *process.live_;

    const auto deadline = Clock::now() + options.start_timeout;
    while (!l.link) {
        if (l.child.try_wait()) return err(OpenOcdError(OpenOcdErrorKind::Stopped, l.last_words("it exited.")));
        if (auto stream = platform::connect_loopback(tcl_port)) {
            l.link.emplace(std::move(*stream));
            break;
        }
        if (Clock::now() >= deadline) return err(OpenOcdError(OpenOcdErrorKind::NotReady));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return process;
}

Result<std::string, OpenOcdError> OpenOcdProcess::request(std::string_view command) {
    if (!live_) return err(OpenOcdError(OpenOcdErrorKind::Closed));
    return live_->exchange(command, live_->request_timeout);
}

Result<std::string, OpenOcdError> OpenOcdProcess::request_within(std::string_view command,
                                                                  std::chrono::milliseconds timeout) {
    if (!live_) return err(OpenOcdError(OpenOcdErrorKind::Closed));
    return live_->exchange(command, timeout);
}

std::string OpenOcdProcess::last_words(std::string_view fallback) const {
    return live_ ? live_->last_words(fallback) : std::string(fallback);
}

std::string OpenOcdProcess::log_text() const {
    if (!live_) return {};
    auto text = platform::read_text_file_limited(live_->log);
    return text ? std::move(text).value() : std::string();
}

std::optional<platform::ExitStatus> OpenOcdProcess::exit_status() {
    return live_ ? live_->child.try_wait() : std::nullopt;
}

void OpenOcdProcess::close() {
    if (!live_) return;
    live_->end();
    live_.reset();
}

}  // namespace qv::backends::openocd_tcl
