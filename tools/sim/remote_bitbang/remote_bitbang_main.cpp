// sim_remote_bitbang: serves OpenOCD's remote_bitbang protocol over the chain of a scenario's
// debug probe, so the real openocd drives the simulated target.
//
//   sim_remote_bitbang [--scenario FILE] [--probe SERIAL] [--port N | --unix PATH]
//
// The scenario defaults to $QV_SIM_SCENARIO, the probe to the scenario's first debug probe, the
// port to 0 (any free port). Once listening it prints one line, "listening 127.0.0.1:PORT" or
// "listening PATH", and then serves one connection after another until it is ended. The chain
// keeps its state between connections, as a powered board does.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/event_log.h"
#include "core/scenario.h"
#include "core/sim_chain.h"
#include "remote_bitbang/bitbang_session.h"

namespace {

using namespace qv::sim;

struct Options {
    std::string scenario;
    std::string probe;
    int port = 0;
    std::string unix_path;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "sim_remote_bitbang: %s\n", message.c_str());
    return 2;
}

std::optional<Options> parse_args(int argc, char** argv) {
    Options o;
    if (const char* s = std::getenv("QV_SIM_SCENARIO")) o.scenario = s;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        if (arg == "--scenario") o.scenario = value;
        else if (arg == "--probe") o.probe = value;
        else if (arg == "--port") o.port = std::atoi(value.c_str());
        else if (arg == "--unix") o.unix_path = value;
        else return std::nullopt;
    }
    if (o.scenario.empty() || o.port < 0 || o.port > 65535) return std::nullopt;
    return o;
}

// A listening socket, and the line that tells the caller where.
int listen_on(const Options& o, std::string& where) {
    int fd = -1;
    if (!o.unix_path.empty()) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (o.unix_path.size() >= sizeof addr.sun_path) return -1;
        std::memcpy(addr.sun_path, o.unix_path.c_str(), o.unix_path.size() + 1);
        unlink(o.unix_path.c_str());
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
        where = o.unix_path;
    } else {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<std::uint16_t>(o.port));
        socklen_t len = sizeof addr;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return -1;
        where = "127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    }
    return listen(fd, 1) == 0 ? fd : -1;
}

bool send_all(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

void serve(int fd, BitbangSession& session) {
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // fails harmlessly on a unix socket
    char buffer[65536];
    while (!session.quit()) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        const std::string answers = session.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        if (!answers.empty() && !send_all(fd, answers)) return;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse_args(argc, argv);
    if (!options)
        return fail("usage: sim_remote_bitbang [--scenario FILE] [--probe SERIAL] [--port N | --unix PATH]");
    auto scenario = load_scenario_file(options->scenario);
    if (!scenario) return fail(scenario.error());
    const DebugProbeSpec* probe = nullptr;
    for (const DebugProbeSpec& p : scenario->debug_probes)
        if (options->probe.empty() || p.usb.serial == options->probe) {
            probe = &p;
            break;
        }
    if (!probe) return fail("the scenario has no debug probe" + (options->probe.empty() ? "" : " '" + options->probe + "'"));

    EventLog log;
    log.set_keep_in_memory(false);  // a long session would grow without end
    if (const char* path = std::getenv("QV_SIM_LOG")) log.open_file(path);
    SimChain chain(*find_chain(*scenario, probe->chain), &log);

    std::string where;
    const int listener = listen_on(*options, where);
    if (listener < 0) return fail("cannot listen: " + std::string(std::strerror(errno)));
    std::printf("listening %s\n", where.c_str());
    std::fflush(stdout);
    log.note("remote_bitbang", "listening " + where);

    for (;;) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return fail("accept failed: " + std::string(std::strerror(errno)));
        }
        log.note("remote_bitbang", "connected");
        BitbangSession session(chain);
        serve(fd, session);
        close(fd);
        log.note("remote_bitbang", "disconnected");
    }
}
