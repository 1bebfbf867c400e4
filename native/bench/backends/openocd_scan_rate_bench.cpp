// Scans per second of boundary scan through OpenOCD (the capture worker's batched `drscan`
// round trips) beside openocd running the same `drscan` loop alone in its own Tcl, the path's
// ceiling, on the simulated DE1-SoC chain served over remote_bitbang. Target: at least 0.8x.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>

#include "backends/openocd_jtag/openocd_capture.h"
#include "backends/openocd_jtag/openocd_jtag_link.h"
#include "backends/openocd_tcl/openocd_process.h"
#include "backends/scan_session.h"
#include "backends/tool_session/stream_script.h"
#include "platform/process.h"
#include "support/spread.h"

using namespace qv;
namespace oj = backends::openocd_jtag;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 3;
// Shared by both sides: the least number of scans the capture worker is timed over, if it gets
// there within its deadline, and the exact length of the Tcl loop.
constexpr std::uint64_t kScans = 600;
constexpr std::uint64_t kScansPerBatch = 64;
constexpr std::uint32_t kIrLength = 10;
constexpr std::uint32_t kDrLength = 1485;  // the Cyclone V 5CSEMA5 boundary register
// The 10-bit tap comes second, and the capture is started on 2. The newtap commands in
// openocd_rate name the same two taps in the opposite order, so a change to the chain has to be
// made in both places.
const std::vector<oj::TapDeclaration> kDe1Chain = {{0x4BA00477u, 4}, {0x02D120DDu, 10}};

// sim_remote_bitbang on a free port; the port, or nothing.
std::optional<std::string> serve_chain(platform::ChildProcess& sim) {
    // Collects output until a whole line is there, since one read may bring only part of it.
    // Polling in 100 ms steps brings the loop back to its 30 s limit even when the simulator
    // prints nothing.
    std::string text;
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (text.find('\n') == std::string::npos && Clock::now() < end) {
        pollfd p{sim.stdout_pipe().get(), POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = read(p.fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    const std::string prefix = "listening 127.0.0.1:";
    if (text.rfind(prefix, 0) != 0) return std::nullopt;
    return text.substr(prefix.size(), text.find('\n') - prefix.size());
}

// Used by both measurements, so they reach the simulator through the same adapter settings. The
// commands are joined with semicolons because openocd_rate passes them as a single -c argument.
std::string adapter_commands(const std::string& port) {
    return "adapter driver remote_bitbang; remote_bitbang port " + port +
           "; remote_bitbang host 127.0.0.1; transport select jtag";
}

// openocd_rate takes its fill bits from here too, so both sides shift the same data into the
// register.
backends::ScanSetup cyclone_setup() {
    backends::ScanSetup setup;
    setup.ir_length = kIrLength;
    setup.ir_bytes = {0x05, 0x00};  // SAMPLE
    setup.dr_length = kDrLength;
    setup.dr_fill.assign((kDrLength + 7) / 8, 0);
    setup.scans_per_batch = kScansPerBatch;
    setup.raw_buffer = 32768;
    return setup;
}

// The capture worker's rate, counted from the end of its first batch (past the SAMPLE load).
std::optional<double> backend_rate(const std::string& port) {
    auto link = oj::OpenOcdJtagLink::open({"", std::nullopt, adapter_commands(port)});
    if (!link || !link->declare_chain(kDe1Chain)) return std::nullopt;
    auto session = oj::start_openocd_capture(*link, 2, cyclone_setup());
    if (!session) return std::nullopt;
    std::optional<Clock::time_point> first_at;
    std::uint64_t first_count = 0, count = 0;
    Clock::time_point last_at;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    // Until the first batch arrives first_count is 0; then it moves the goal. With full batches of
    // 64 the goal becomes 664, reached at the eleventh batch with 704, so 640 scans are timed. The
    // loop also ends at the deadline or when the worker stops, and what arrived by then is used.
    while (count < first_count + kScans && Clock::now() < deadline && session->worker_running()) {
        auto got = session->batches.try_recv();
        if (!got.has_value()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            continue;
        }
        count += got->scans.size();
        last_at = Clock::now();
        if (!first_at) {
            first_at = last_at;
            first_count = count;
        }
    }
    (void)session->stop();
    // A single batch gives a start but no interval, so at least one scan after it is needed before
    // a rate can be formed.
    if (!first_at || count <= first_count) return std::nullopt;
    // The first batch is left out of the count because its shifting happened before first_at;
    // counting it would make the rate too high.
    return static_cast<double>(count - first_count) / std::chrono::duration<double>(last_at - *first_at).count();
}

// openocd alone: the same chain declared, SAMPLE loaded, then one Tcl loop of drscans timed
// inside openocd.
std::optional<double> openocd_rate(const std::string& port) {
    backends::openocd_tcl::ProcessOptions options;
    // noinit keeps openocd from initialising by itself at the end of its configuration, because
    // the taps can only be declared before init.
    options.args_before_port = {"-c", adapter_commands(port), "-c", "noinit"};
    auto process = backends::openocd_tcl::OpenOcdProcess::start(options);
    if (!process) return std::nullopt;
    const std::string fill = "0x" + backends::tool_session::format_register_hex(cyclone_setup().dr_fill, kDrLength);
    // The order matters: taps first, then init, then the instruction load, which needs an
    // initialised chain. The loop below scans only the data register and relies on SAMPLE staying
    // loaded.
    for (const std::string& command : {std::string("jtag newtap qv2 tap -irlen 10 -expected-id 0x02d120dd; "
                                                  "jtag newtap qv1 tap -irlen 4 -expected-id 0x4ba00477"),
                                      std::string("init"), std::string("irscan qv2.tap 0x005")}) {
        if (!process->request_within(command, std::chrono::seconds(20))) return std::nullopt;
    }
    // The clock is read inside openocd before and after the loop, so neither process start nor the
    // request's own round trip counts. The last expression, the elapsed microseconds, is the
    // reply.
    const std::string loop = "set t [clock microseconds]; for {set i 0} {$i < " + std::to_string(kScans) +
                             "} {incr i} { drscan qv2.tap " + std::to_string(kDrLength) + " " + fill +
                             " }; expr {[clock microseconds] - $t}";
    auto micros = process->request_within(loop, std::chrono::seconds(120));
    if (!micros) return std::nullopt;
    const double seconds = std::stod(*micros) / 1e6;
    // 600 scans in 1,500,000 us give 400 scans/s. An elapsed time of zero gives no result instead
    // of a division by zero.
    return seconds > 0 ? static_cast<double>(kScans) / seconds : std::optional<double>();
}

}  // namespace

int main() {
    platform::SpawnOptions sim_options;
    sim_options.program = QV_SIM_REMOTE_BITBANG;
    // Port 0 lets the system choose a free port; serve_chain learns the number from the
    // simulator's output.
    sim_options.args = {"--scenario", std::string(QV_SIM_SCENARIOS_DIR) + "/de1_soc_remote_bitbang.json", "--port", "0"};
    auto sim = platform::ChildProcess::spawn(sim_options);
    if (!sim) {
        std::fprintf(stderr, "sim_remote_bitbang did not start\n");
        return 1;
    }
    const auto port = serve_chain(*sim);
    if (!port) {
        std::fprintf(stderr, "sim_remote_bitbang did not listen\n");
        return 1;
    }

    std::vector<double> backend, alone;
    // The two sides take turns on one simulator, so a slow drift in the machine's load touches
    // both and not just one. If either fails, the benchmark ends without printing a partial
    // comparison.
    for (int run = 0; run < kRuns; ++run) {
        const auto b = backend_rate(*port);
        const auto a = openocd_rate(*port);
        if (!b || !a) {
            std::fprintf(stderr, "run %d failed (is openocd installed?)\n", run + 1);
            return 1;
        }
        backend.push_back(*b);
        alone.push_back(*a);
    }
    const bench::Spread mine = bench::spread_of(backend);
    const bench::Spread peer = bench::spread_of(alone);
    std::printf("OpenOCD boundary scan, DE1-SoC chain over remote_bitbang, %u-bit register + 1 bypass bit, %d runs\n",
                kDrLength, kRuns);
    std::printf("  capture worker (%llu scans per round trip): min %.1f  median %.1f  max %.1f scans/s\n",
                static_cast<unsigned long long>(kScansPerBatch), mine.min, mine.median, mine.max);
    std::printf("  openocd alone, one Tcl loop:              min %.1f  median %.1f  max %.1f scans/s\n", peer.min,
                peer.median, peer.max);
    // The target is only printed beside the ratio; a ratio below it does not change the exit
    // status.
    std::printf("  ratio of medians: %.2fx (target at least 0.80x)\n", mine.median / peer.median);
    return 0;
}
