#pragma once
// A simulated debug probe for OpenOCD tests: sim_remote_bitbang serving a scenario's probe on a
// free loopback port, which the real openocd reaches with `adapter driver remote_bitbang`.
// unplug() ends it, as a probe pulled out of its socket.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "backends/debug_probe/openocd_session.h"
#include "platform/process.h"
#include "testing/sim_environment.h"

namespace qv::test {

using namespace std::chrono_literals;

// sim_remote_bitbang serving a scenario's probe on a loopback port, writing its event log to
// `log` when one is named.
class SimulatedProbe {
public:
    explicit SimulatedProbe(const std::filesystem::path& scenario, const std::filesystem::path& log = {}) {
        qv::platform::SpawnOptions options;
        options.program = qv::sim::built_sim_paths().remote_bitbang;
        options.args = {"--scenario", scenario.string(), "--port", "0"};
        if (!log.empty()) options.env = {{"QV_SIM_LOG", log.string()}};
        auto child = qv::platform::ChildProcess::spawn(options);
        if (!child) return;
        child_.emplace(std::move(*child));
        std::string text;
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{child_->stdout_pipe().get(), POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = read(p.fd, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        const std::string prefix = "listening 127.0.0.1:";
        if (text.rfind(prefix, 0) == 0) port_ = text.substr(prefix.size(), text.find('\n') - prefix.size());
    }

    bool ready() const { return !port_.empty(); }
    void unplug() { child_->kill_tree(); }

    const std::string& port() const { return port_; }
    // The openocd commands that reach this probe in place of the real probe's interface file.
    std::string adapter_commands() const {
        return "adapter driver remote_bitbang; remote_bitbang port " + port_ +
               "; remote_bitbang host 127.0.0.1; transport select jtag";
    }
    qv::backends::debug_probe::SessionOptions options() const {
        qv::backends::debug_probe::SessionOptions options;
        options.adapter_commands_for_tests = adapter_commands();
        return options;
    }

private:
    std::optional<qv::platform::ChildProcess> child_;
    std::string port_;
};

// The openocd processes this process started (children of any of its threads).
inline std::vector<pid_t> openocd_children() {
    std::vector<pid_t> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream children(task.path() / "children");
        pid_t pid = 0;
        while (children >> pid) {
            std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name == "openocd") found.push_back(pid);
        }
    }
    return found;
}

// The openocd processes, started by anyone, whose command line names this probe's port: a
// program under test starts its own, out of reach of openocd_children().
inline std::vector<pid_t> openocd_serving(const SimulatedProbe& probe) {
    std::vector<pid_t> found;
    const std::string port_words = "remote_bitbang port " + probe.port();
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream in(entry.path() / "cmdline");
        std::string cmdline((std::istreambuf_iterator<char>(in)), {});
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        const auto at = cmdline.find(port_words);
        if (cmdline.rfind("openocd", 0) != 0 || at == std::string::npos) continue;
        const std::size_t after = at + port_words.size();
        // The port ends at a separator, so port 123 is not taken for 1234.
        if (after < cmdline.size() && (cmdline[after] == ';' || cmdline[after] == ' ')) found.push_back(std::stoi(name));
    }
    return found;
}

}  // namespace qv::test
