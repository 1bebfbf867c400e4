// Agent `status` requests over loopback, 4 clients x 250 requests, each a new connection (the
// bridge serves one request per connection). Two figures per line, each the min / median / max of
// `runs` runs:
//   - the bridge alone: a bridge whose published view answers a fixed status, no frame at all;
//     what the loopback, the connection thread and the reply cost;
//   - the program's agent while a capture keeps one sample per millisecond: a MainApp whose frame
//     loop thread feeds 20,000 scans a second, runs the agent's frame phase and the capture
//     intake, then sleeps out a slow software-GL frame (4 and 30 frames a second).
// Target: p50 <= 2 ms and p99 <= 10 ms at every frame rate.
//
//   bench_agent_bridge [runs]   (runs default 3)

#include "../../tests/support/controller_state.h"
#include "agent/agent_bridge.h"
#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "backends/scan_session.h"
#include "support/fed_scan_link.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/installed_extension.h"
#include "platform/loopback_socket.h"
#include "support/spread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace qv;
using namespace qv::app;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClients = 4;
// Four clients make 1,000 requests a run; with none failed, p99 is the value at index 990 of the
// sorted times, with nine slower ones above it.
constexpr int kRequestsEach = 250;
constexpr std::uint32_t kRegisterBits = 1500;
constexpr std::size_t kPins = 500;
// Has to agree with the 50 us between scan times in the frame loop: 20 x 50 us = 1,000 us, which
// is also the sample interval set in start_capture.
constexpr std::uint64_t kScansPerMs = 20;  // 20,000 scans a second, kept one per millisecond
constexpr std::uint64_t kScansPerBatch = 64;

struct Latency {
    double p50 = 0, p99 = 0;
    int failed = 0;
};

// Returns the milliseconds from before the connect to the end of the reply, or -1 on failure; a
// steady-clock duration is not negative, so clients() can tell the two apart by sign.
double one_request(std::uint16_t port, const std::string& code) {
    const std::string text = "GET /v1/agent/status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + code + "\r\n\r\n";
    const auto start = Clock::now();
    auto stream = platform::connect_loopback(port);
    if (!stream) return -1;
    (void)stream.value().send_all(text);
    char buffer[4096];
    std::string reply;
    // No Content-Length is read: the reply ends when the outcome is no longer bytes, so the time
    // measured relies on the bridge ending the connection after its one answer.
    while (true) {
        const auto got = stream.value().recv_within(buffer, std::chrono::seconds(15));
        if (got.outcome != platform::RecvOutcome::Bytes) break;
        reply.append(buffer, got.size);
    }
    if (reply.rfind("HTTP/1.1 200", 0) != 0) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Latency clients(std::uint16_t port, const std::string& code) {
    // Sized before the threads start and written by each thread at its own index, so the outer
    // vector never moves and no lock is needed; the results are read after the joins.
    std::vector<std::vector<double>> per_client(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            for (int i = 0; i < kRequestsEach; ++i) per_client[static_cast<std::size_t>(c)].push_back(one_request(port, code));
        });
    for (auto& t : threads) t.join();
    std::vector<double> all;
    Latency out;
    for (const auto& v : per_client)
        for (double ms : v) ms < 0 ? void(++out.failed) : all.push_back(ms);
    std::sort(all.begin(), all.end());
    // Takes the element at q times the count, rounded down: 1,000 times and q = 0.50 give index
    // 500. The min keeps the index inside the vector, and with no successful request the figure is
    // 0.
    const auto at = [&](double q) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(q * all.size()))]; };
    out.p50 = at(0.50);
    out.p99 = at(0.99);
    return out;
}

// The bridge alone: its view answers every status with the same small document.
class FixedStatus final : public agent::ReadView {
public:
    std::optional<agent::http::AgentReply> answer(const agent::AgentCommand& command) const override {
        if (!std::holds_alternative<agent::command::Status>(command)) return std::nullopt;
        return agent::http::AgentReply{200, {{"ok", true}, {"status", "idle"}, {"operations", {{"capture_running", false}}}}};
    }
};

Latency bridge_alone() {
    const std::string code = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ";
    agent::BridgeOptions options;
    // Port 0 lets the system pick a free port; the real number is read from the bridge once it
    // runs.
    options.port = 0;
    options.access_code = code;
    auto bridge = agent::AgentBridgeHandle::start(std::move(options));
    if (!bridge) {
        std::printf("agent bridge did not start: %s\n", bridge.error().text().c_str());
        std::exit(1);
    }
    bridge.value()->publish_reads(std::make_shared<FixedStatus>());
    return clients(bridge.value()->port(), code);
}

model::JtagDevice bench_device() {
    model::JtagDevice d;
    d.id = d.name = "bench";
    d.ir_length = 10;
    d.bsr_length = kRegisterBits;
    d.idcode = "0x02D120DD";
    d.sample_instruction = model::JtagInstruction{"SAMPLE", "0000000101", 5};
    // Pins sit on every third cell: pin 499 is on cell 1,497, inside the 1,500-bit register.
    // Raising kPins needs kRegisterBits raised with it.
    for (std::size_t i = 0; i < kPins; ++i) {
        model::Pin p;
        p.name = "P" + std::to_string(i);
        p.direction = model::PinDirection::Input;
        p.bsr_cell = static_cast<std::uint32_t>(i * 3);
        p.bsr_function = "input";
        d.pins.push_back(p);
    }
    return d;
}

// Starts the capture without a cable by handing the controller a finished chain scan that names
// the bench device. The frame loop later dereferences sender unchecked, so it must hold a value
// once this returns.
void start_capture(MainApp& app, std::optional<backends::ScanBatchSender>& sender) {
    app.model().devices() = {bench_device()};
    app.capture().settings().sample_interval_us = 1000;
    app.capture().waveform().history().choose_storage_mode(capture::HistoryStorageMode::MemoryOnly);
    test::adapters_state(app).attach(std::make_unique<qv::bench::FedScanLink>(sender, kScansPerBatch));
    backends::ChainScanReport report;
    // The same ID code as bench_device() gives, here without the 0x.
    report.devices.push_back(backends::ChainDevice{"02D120DD", "bench", 1, false});
    report.capture_target = 0;
    // One slot is enough: the result is queued before the receiver is handed over, so it is
    // already waiting when handle_chain_scan_result runs.
    auto [tx, rx] = platform::make_bounded_channel<backends::ChainReadMessage>(1);
    tx.try_send(backends::ChainReadMessage{backends::ChainReadResult{report, std::nullopt}, nullptr});
    test::adapters_state(app).idcode_check_job.emplace(std::move(rx));
    test::adapters_state(app).scan_after_idcode_check = true;
    app.capture().handle_chain_scan_result(app.roads());
    if (!test::capture_state(app).scan_session) {
        std::fprintf(stderr, "capture did not start: %s\n", app.services().status_text().c_str());
        std::exit(1);
    }
}

struct ProgramRun {
    Latency latency;
    std::uint64_t retained = 0;
    int frames = 0;
};

// Frames the program's loop has run, as the clients wait for the capture to keep samples.
constexpr int kFramesBeforeClients = 2;

ProgramRun program_during_capture(std::chrono::milliseconds frame) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("qv-bridge-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    (void)onboarding::write_installed_extension_record(folder / "extensions", "quellmar.agent-mcp", "0.1.0-beta.2");
    (void)onboarding::save_acceptance(folder / "agreement.json", 1);
    {
        // Binding port 0 finds a free port; the listener closes at the end of this block, which
        // frees the number before the app's bridge binds it.
        auto probe = platform::LoopbackListener::bind(0, 1);
        if (!probe) std::exit(1);
        set_agent_bridge_port_for_tests(probe.value().port());
    }
    ProgramRun out;
    {
        StartupInputs in;
        in.per_user_folder = folder;
        MainApp app = MainApp::create(in);
        if (!app.agent().running()) {
            std::fprintf(stderr, "the agent bridge did not start\n");
            std::exit(1);
        }
        std::optional<backends::ScanBatchSender> sender;
        start_capture(app, sender);
        const std::string code = app.agent().state().pairing->token();

        std::atomic<bool> running{true};
        std::atomic<int> frames_run{0};
        // Plays the UI thread: scans are sent first, then requests pumped, then the capture
        // polled, so the poll finds this frame's scans waiting.
        std::thread frames([&] {
            std::mt19937_64 rng(1);
            // Bits rounded up to whole bytes: (1500 + 7) / 8 = 188.
            std::vector<std::uint8_t> pattern((kRegisterBits + 7) / 8);
            std::uint64_t index = 0;
            const auto origin = Clock::now();
            auto last = origin;
            while (running) {
                const auto start = Clock::now();
                // The scans the cable made since the last frame, 20 a millisecond.
                const auto ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(start - last).count());
                last = start;
                std::vector<backends::ScanRecord> scans;
                for (std::uint64_t i = 0; i < ms * kScansPerMs; ++i, ++index) {
                    // One bit flips per scan and the rest carries over; the fixed seed repeats the
                    // same series of flips in each run.
                    pattern[rng() % pattern.size()] ^= 1;
                    scans.push_back(backends::ScanRecord{pattern, index, index * 50});
                }
                if (!scans.empty())
                    backends::send_scan_batch(*sender, std::move(scans), index, 0, origin, 1'000'000, kScansPerBatch);
                app.agent().pump_requests();
                app.capture().poll_scan_session(app.roads());
                // Counted after the poll, so a count of 2 means the second frame's scans have been
                // through the intake.
                ++frames_run;
                // The rest of the frame: drawing in software GL.
                std::this_thread::sleep_until(start + frame);
            }
        });
        // The first frame takes no scans (no time has passed); from the second on the capture keeps
        // samples, so the requests meet a capture under way at every frame rate.
        while (frames_run < kFramesBeforeClients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Read before the requests but checked after the join, so that an exit does not happen
        // while the frame thread still uses the app.
        const std::uint64_t kept_before = app.capture().waveform().history().samples_appended();
        out.latency = clients(app.agent().state().bridge->port(), code);
        // The loop looks at the flag once a frame, so the join can take about 250 ms at 4 frames a
        // second.
        running = false;
        frames.join();
        out.frames = frames_run;
        if (kept_before == 0) {
            std::fprintf(stderr, "the capture kept no samples before the requests\n");
            std::exit(1);
        }
        out.retained = app.capture().waveform().history().samples_appended();
        app.capture().stop_scan(app.model().selected_device(), "bench", "bench");
        app.agent().stop_bridge();
    }
    // The app was destroyed at the end of the block above, before its folder is removed; a failed
    // removal does not spoil the run.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return out;
}

// Shows how the runs' own percentiles spread; the requests of different runs are not pooled, while
// failures are summed.
void print(const char* label, const std::vector<Latency>& runs, const char* extra = "") {
    std::vector<double> p50, p99;
    int failed = 0;
    for (const Latency& r : runs) {
        p50.push_back(r.p50);
        p99.push_back(r.p99);
        failed += r.failed;
    }
    const bench::Spread a = bench::spread_of(p50), b = bench::spread_of(p99);
    std::printf("  %-34s p50 %6.2f / %6.2f / %6.2f ms   p99 %6.2f / %6.2f / %6.2f ms   %d failed%s\n", label, a.min, a.median,
                a.max, b.min, b.median, b.max, failed, extra);
}

}  // namespace

int main(int argc, char** argv) {
    // Fewer than three runs are raised to three; text that is no number reads as 0 and ends up
    // there too.
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
    std::printf("agent status, %d clients x %d requests, min / median / max of %d runs (target p50 <= 2 ms, p99 <= 10 ms)\n",
                kClients, kRequestsEach, runs);
    std::vector<Latency> alone;
    for (int i = 0; i < runs; ++i) alone.push_back(bridge_alone());
    print("bridge alone", alone);
    for (const int fps : {4, 30}) {
        std::vector<Latency> program;
        std::uint64_t retained = 0;
        int frames = 0;
        for (int i = 0; i < runs; ++i) {
            // Integer division: 4 frames a second give 250 ms, 30 give 33 ms.
            const ProgramRun r = program_during_capture(std::chrono::milliseconds(1000 / fps));
            program.push_back(r.latency);
            retained += r.retained;
            frames += r.frames;
        }
        char label[64], extra[96];
        std::snprintf(label, sizeof label, "program, 1 ms capture, %d fps", fps);
        std::snprintf(extra, sizeof extra, " (%d frames, %llu samples kept)", frames, static_cast<unsigned long long>(retained));
        print(label, program, extra);
    }
    return 0;
}
