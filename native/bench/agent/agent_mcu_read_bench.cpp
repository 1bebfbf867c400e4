// MCU memory words per second, 4 KiB at a time, through the agent beside openocd asked directly
// over its Tcl port, on the simulated STM32F4 served over remote_bitbang to the real openocd.
//   - through the agent: a MainApp with an MCU session open, its frame loop thread running the
//     agent's frame phase and the MCU tab's poll at 30 frames a second; one client posts
//     /v1/agent/mcu/memory/read, four requests of 256 words (the most one may ask for) a block;
//   - directly: an openocd started the same way (same scripts, adapter and target), asked the
//     same four `mdw ADDRESS 256` over its Tcl port; and, for scale, one `mdw ADDRESS 1024`.
// Each figure is the min / median / max of `runs` runs. Target: the agent >= 0.9x the same four
// direct calls.
//
//   bench_agent_mcu_read [runs] [blocks]   (runs default 3, blocks of 4 KiB per run default 8)

#include "../../tests/support/fake_frame.h"
#include "../../tests/support/simulated_probe.h"
#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "app/mcu/mcu_debug_controller.h"
#include "backends/debug_probe/target_registry.h"
#include "backends/openocd_tcl/openocd_process.h"
#include "debug/openocd_mcu_library.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/installed_extension.h"
#include "platform/loopback_socket.h"
#include "platform/process.h"
#include "support/spread.h"
#include "testing/sim_environment.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace qv;
using namespace qv::app;
namespace dp = qv::backends::debug_probe;
using Clock = std::chrono::steady_clock;

namespace {

// A block is read from here in four steps of 1,024 bytes: 0x20000000, 0x20000400, 0x20000800 and
// 0x20000C00.
constexpr std::uint64_t kAddress = 0x20000000;
constexpr int kRequestWords = 256;
// Must stay a multiple of kRequestWords: the loops run 1024 / 256 = 4 requests a block, and the
// rates count the full 1,024 words.
constexpr int kBlockWords = 1024;  // 4 KiB
constexpr std::chrono::milliseconds kFrame{33};
// The entry the replaced probe list returns; the traffic itself goes to the simulated probe
// through the adapter commands.
const dp::DebugProbeEntry kStLink{"STM32 STLink", "066DFF495057717867", 0x0483, 0x374B, "interface/stlink.cfg"};

std::filesystem::path scenario() { return sim::built_sim_paths().scenarios_dir / "stm32f4_remote_bitbang.json"; }

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string hex(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

struct Direct {
    double four_calls = 0, one_call = 0;  // words per second
};

// openocd as the session starts it, spoken to over its Tcl port by this thread.
std::optional<Direct> direct(int blocks) {
    // Declared before the process, so it is destroyed after it and openocd has its adapter for as
    // long as it runs.
    test::SimulatedProbe probe(scenario());
    if (!probe.ready()) return std::nullopt;
    backends::openocd_tcl::ProcessOptions options;
    const dp::SessionOptions session;
    options.args_before_port = {"-s", session.scripts.string(), "-c", probe.adapter_commands()};
    options.args_after_port = {"-f", dp::target_config(dp::load_target_registry(session.scripts), "stm32f4x")};
    auto process = backends::openocd_tcl::OpenOcdProcess::start(options);
    // Start and init both have to succeed before the clock starts, so start-up time stays out of
    // the rates.
    if (!process || !process->request_within("init", std::chrono::seconds(20))) return std::nullopt;
    // Checks only that the request succeeded; the words in the reply are not parsed here, so the
    // direct rate carries no cost for that.
    const auto read = [&](std::uint64_t address, int words) {
        return process->request("[lindex [target names] 0] mdw " + hex(address) + " " + std::to_string(words)).ok();
    };
    Direct out;
    auto start = Clock::now();
    for (int b = 0; b < blocks; ++b)
        for (int r = 0; r < kBlockWords / kRequestWords; ++r)
            if (!read(kAddress + 4ull * kRequestWords * r, kRequestWords)) return std::nullopt;
    // Words per second: 8 blocks are 8,192 words, so 2 s would give 4,096.
    out.four_calls = blocks * kBlockWords / seconds_since(start);
    // The clock restarts for the second figure, which reads the same 4 KiB with one call where the
    // first needed four.
    start = Clock::now();
    for (int b = 0; b < blocks; ++b)
        if (!read(kAddress, kBlockWords)) return std::nullopt;
    out.one_call = blocks * kBlockWords / seconds_since(start);
    process->close();
    return out;
}

// Opens a new connection for the request and returns the raw reply, headers included. A failed
// connect returns an empty string, which the caller's check for a 200 status line then rejects.
std::string post(std::uint16_t port, const std::string& code, const std::string& body) {
    auto stream = platform::connect_loopback(port);
    if (!stream) return {};
    (void)stream.value().send_all("POST /v1/agent/mcu/memory/read HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + code +
                                  "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                                  "\r\n\r\n" + body);
    std::string reply;
    char buffer[8192];
    while (true) {
        const auto got = stream.value().recv_within(buffer, std::chrono::seconds(15));
        if (got.outcome != platform::RecvOutcome::Bytes) break;
        reply.append(buffer, got.size);
    }
    return reply;
}

// Words per second through the agent, or nothing when the session did not open.
std::optional<double> through_agent(int blocks) {
    test::SimulatedProbe probe(scenario());
    if (!probe.ready()) return std::nullopt;
    // Set before the library is made and the app connects, so that the session's openocd drives
    // the simulated probe.
    debug::set_mcu_adapter_commands_for_tests(probe.adapter_commands());
    debug::McuProbeLibrary library = debug::openocd_mcu_library();
    library.list_probes = [] { return std::vector<dp::DebugProbeEntry>{kStLink}; };

    const auto folder = std::filesystem::temp_directory_path() /
                        ("qv-mcu-bench-" + std::to_string(Clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
    (void)onboarding::write_installed_extension_record(folder / "extensions", "quellmar.agent-mcp", "0.1.0-beta.2");
    (void)onboarding::save_acceptance(folder / "agreement.json", 1);
    {
        // Finds a free port and releases it at the end of the block, before the app is created and
        // its bridge binds it.
        auto free_port = platform::LoopbackListener::bind(0, 1);
        if (!free_port) return std::nullopt;
        set_agent_bridge_port_for_tests(free_port.value().port());
    }
    std::optional<double> rate;
    {
        StartupInputs in;
        in.per_user_folder = folder;
        in.mcu_probe_library = library;
        MainApp app = MainApp::create(in);
        app.packages()[FeaturePackageId::McuDebug].installed = true;
        // The list is filled and the core type set before connect_mcu(), which only begins the
        // connection; the loop below collects its outcome.
        app.mcu_debug().list_debug_probes();
        app.mcu_debug().state().core_type = "stm32f4x";
        app.mcu_debug().connect_mcu();
        // No frame loop runs yet, so this thread collects the connect outcome itself, looking
        // every 20 ms. After 30 s it gives up, and the connected() check below leaves the rate
        // empty.
        const auto give_up = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < give_up) {
            auto& session = *app.mcu_debug().state().session;
            debug::take_mcu_connect_outcome(session);
            if (session.status.phase != debug::McuSessionPhase::Connecting) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (app.agent().running() && app.mcu_debug().state().connected()) {
            const std::string code = app.agent().state().pairing->token();
            const std::uint16_t port = app.agent().state().bridge->port();
            std::atomic<bool> running{true};
            std::thread frames([&] {
                test::FakeFrame frame;
                while (running) {
                    const auto start = Clock::now();
                    // Pump and poll run in turn on one thread, as in the app's own frame, at most
                    // once in 33 ms.
                    app.agent().pump_requests();
                    app.mcu_debug().poll(frame);
                    std::this_thread::sleep_until(start + kFrame);
                }
            });
            bool all_read = true;
            const auto start = Clock::now();
            for (int b = 0; b < blocks && all_read; ++b)
                for (int r = 0; r < kBlockWords / kRequestWords && all_read; ++r) {
                    // For r = 1 this is {"address":"0x20000400","words":256}; the address goes as
                    // a hex string, the count as a number.
                    const std::string body = R"({"address":")" + hex(kAddress + 4ull * kRequestWords * r) + R"(","words":)" +
                                             std::to_string(kRequestWords) + "}";
                    // A reply without a 200 at its start, an empty one included, stops both loops,
                    // and the rate stays empty rather than counting words that were not read.
                    all_read = post(port, code, body).rfind("HTTP/1.1 200", 0) == 0;
                }
            // Taken before the frame thread is stopped, so the wait for its last frame, about 33
            // ms at worst, is not counted.
            if (all_read) rate = blocks * kBlockWords / seconds_since(start);
            running = false;
            // Joined before disconnect(), so no poll runs while the session is being closed.
            frames.join();
        }
        app.mcu_debug().disconnect();
        app.agent().stop_bridge();
    }
    debug::set_mcu_adapter_commands_for_tests(std::nullopt);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return rate;
}

}  // namespace

int main(int argc, char** argv) {
    if (!platform::find_program("openocd")) {
        std::printf("openocd is not installed\n");
        return 1;
    }
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
    const int blocks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    std::vector<double> agent, four, one, ratio;
    // The two ways are measured back to back in each run and compared within it, so a slow spell
    // of the machine tends to hit both sides of a ratio.
    for (int i = 0; i < runs; ++i) {
        const auto d = direct(blocks);
        const auto a = through_agent(blocks);
        if (!d || !a) {
            std::printf("run %d failed (%s)\n", i + 1, d ? "through the agent" : "directly");
            return 1;
        }
        four.push_back(d->four_calls);
        one.push_back(d->one_call);
        agent.push_back(*a);
        // 900 words/s through the agent against 1,000 directly gives 0.90, the target.
        ratio.push_back(*a / d->four_calls);
    }
    const auto line = [](const char* label, const std::vector<double>& v) {
        const bench::Spread s = bench::spread_of(v);
        std::printf("  %-44s %8.0f / %8.0f / %8.0f words/s\n", label, s.min, s.median, s.max);
    };
    std::printf("MCU memory read, %d blocks of 4 KiB per run, min / median / max of %d runs\n", blocks, runs);
    line("through the agent (4 x 256 words, 30 fps)", agent);
    line("openocd directly (4 x mdw 256)", four);
    line("openocd directly (1 x mdw 1024)", one);
    // The spread of the per-run ratios, which need not equal the ratio of the two medians above.
    const bench::Spread r = bench::spread_of(ratio);
    std::printf("  agent / direct (4 x mdw 256): %.2f / %.2f / %.2f x (target >= 0.9x)\n", r.min, r.median, r.max);
    return 0;
}
