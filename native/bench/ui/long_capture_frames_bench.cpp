// A long capture on the simulated FTDI cable (the Cyclone V board, paced to its TCK) with the
// retained interval at 100 us, while the main window runs its frames at 60 Hz: each frame is
// MainApp::update (the scan intake, the capture store, the view models) and the whole window
// built by Dear ImGui in a context without a renderer, so the figures are the UI thread's
// own work. Prints the frame work's median, p99 and maximum next to the 16 ms budget, the
// frames over it (each with the scans it took in and the wall time of the frame before, since a
// frame that waited for the processor takes in the backlog), and the scans the worker produced
// next to those the window took in.
//
// A witness thread on each processor notes when the processor was stopped by the host (see
// core_stall_witness.h); each frame's work is also printed less the stop it met, and each slow
// frame says how long its processor was stopped during it.
//
//   long_capture_frames_bench [seconds=20] [tck-hz=30000000] [retained-interval-us=100]
//
// The simulated libftd2xx.so is found through LD_LIBRARY_PATH; the bench sets it and starts
// itself again when it is missing.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "../../tests/support/controller_state.h"
#include "app/frame/frame_context.h"
#include "app/frame/widget_positions.h"
#include "app/main_app.h"
#include "app/onboarding/onboarding_controller.h"
#include "backends/ftdi_mpsse/backend.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"
#include "backends/ftdi_mpsse/mpsse_link.h"
#include "formats/bsdl/bsdl_reader.h"
#include "platform/cpu_cores.h"
#include "platform/temp_dir.h"
#include "support/core_stall_witness.h"
#include "support/process_figures.h"
#include "testing/headless_imgui.h"
#include "testing/headless_window.h"
#include "testing/sim_environment.h"
#include "ui/shell/imgui_painter.h"

using namespace qv;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr double kBudgetMs = 16.0;
constexpr auto kFramePeriod = std::chrono::microseconds(16'667);
constexpr float kWidth = 1920, kHeight = 1080;

using bench::monotonic_seconds;
using bench::thread_cpu_ms;

double resident_mib() { return bench::status_mib("VmRSS:"); }

// Puts the simulated driver's folder first on LD_LIBRARY_PATH and starts this program again:
// the loader reads the variable only at start-up.
void ensure_simulated_driver_on_library_path(char** argv) {
    const std::string dir = sim::built_sim_paths().d2xx_dir.string();
    const char* current = std::getenv("LD_LIBRARY_PATH");
    if (current != nullptr && std::string(current).rfind(dir, 0) == 0) return;
    const std::string value = current != nullptr && *current != '\0' ? dir + ":" + current : dir;
    setenv("LD_LIBRARY_PATH", value.c_str(), 1);
    execv("/proc/self/exe", argv);
    std::perror("execv");
    std::exit(1);
}

struct FrameFigures {
    std::vector<double> cpu_ms;
    std::vector<double> wall_ms;
    std::vector<double> started_s;  // CLOCK_MONOTONIC seconds, to find a frame in a profile
    std::vector<std::uint64_t> scans_taken;
    std::vector<double> stalled_ms;  // the longest stop its processors met while it ran
};

// The frames whose CPU or wall time went over the budget, slowest first (at most `count`).
void print_slow_frames(const FrameFigures& f, double capture_start_s, std::size_t count) {
    std::vector<std::size_t> slow;
    for (std::size_t i = 0; i < f.cpu_ms.size(); ++i)
        if (f.cpu_ms[i] > kBudgetMs || f.wall_ms[i] > kBudgetMs) slow.push_back(i);
    std::sort(slow.begin(), slow.end(), [&](std::size_t a, std::size_t b) { return f.cpu_ms[a] > f.cpu_ms[b]; });
    if (slow.size() > count) slow.resize(count);
    for (const std::size_t i : slow)
        std::printf("  slow frame %zu at %.3f s (monotonic %.3f): %.2f ms CPU, %.2f ms wall, %llu scans taken in; "
                    "the frame before: %.2f ms wall; its processor stopped by the host for %.2f ms of it\n",
                    i, f.started_s[i] - capture_start_s, f.started_s[i], f.cpu_ms[i], f.wall_ms[i],
                    static_cast<unsigned long long>(f.scans_taken[i]), i > 0 ? f.wall_ms[i - 1] : 0.0, f.stalled_ms[i]);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5));
    return values[at];
}

std::size_t count_over(const std::vector<double>& values, double limit) {
    return static_cast<std::size_t>(std::count_if(values.begin(), values.end(), [&](double v) { return v > limit; }));
}

void print_frames(const char* what, const std::vector<double>& ms) {
    std::printf("%-22s median %6.2f ms, p99 %6.2f ms, max %6.2f ms, %zu of %zu frames over %.0f ms\n", what,
                percentile(ms, 0.5), percentile(ms, 0.99), ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()),
                count_over(ms, kBudgetMs), ms.size(), kBudgetMs);
}

}  // namespace

int main(int argc, char** argv) {
    ensure_simulated_driver_on_library_path(argv);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20.0;
    const auto tck_hz = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 30'000'000);
    const std::uint64_t interval_us = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 100;

    auto base = platform::private_temp_dir();
    if (!base.ok()) return std::fprintf(stderr, "no temporary folder\n"), 1;
    auto made = platform::make_private_dir(*base, "qv-long-capture-");
    if (!made.ok()) return std::fprintf(stderr, "no work folder\n"), 1;
    const fs::path dir = *made;
    const fs::path bsdl = QV_BENCH_BSDL;

    // The single-TAP board in real time, every scan as long as its TCK clocks.
    auto doc = nlohmann::json::parse(std::ifstream(sim::built_sim_paths().scenarios_dir / "ft2232h_single_tap.json"));
    doc["time_scale"] = 1.0;
    doc["pace_to_tck"] = true;
    for (auto& [name, chain] : doc["chains"].items())
        for (auto& device : chain["devices"]) device["bsdl"] = bsdl.string();
    fs::create_directories(dir / "sim");
    auto env = sim::SimEnvironment::from_json(doc.dump(), dir / "sim");
    if (!env.ok()) return std::fprintf(stderr, "%s\n", env.error().c_str()), 1;
    env->apply_to_this_process();
    if (auto driver = backends::ftdi_mpsse::check_ftdi_driver(); !driver.ok())
        return std::fprintf(stderr, "the simulated libftd2xx.so did not load\n"), 1;

    const testing::HeadlessImGui imgui(ImVec2(kWidth, kHeight));
    ImGuiIO& io = ImGui::GetIO();
    ui::shell::ImGuiPainter painter(imgui.fonts());
    // A maximised window that never closes.
    testing::HeadlessWindow ctx(kWidth, kHeight, std::nullopt);

    app::StartupInputs inputs;
    inputs.per_user_folder = dir / "user";
    fs::create_directories(dir / "user");
    auto app = std::make_unique<app::MainApp>(app::MainApp::create(inputs));
    app->onboarding().skip_agreement();
    app->window().show_tab(app::CentralTab::Waveform);

    // The first simulated channel connected as the adapter code does.
    const backends::ftdi_mpsse::D2xxApi& api = backends::ftdi_mpsse::d2xx();
    backends::ftdi_mpsse::FtHandle handle = nullptr;
    if (api.open(0, &handle) != backends::ftdi_mpsse::kFtOk) return std::fprintf(stderr, "no simulated channel\n"), 1;
    auto tck = backends::ftdi_mpsse::configure_mpsse_link(api, handle, tck_hz);
    if (!tck.ok()) return std::fprintf(stderr, "%s\n", tck.error().c_str()), 1;
    qv::test::adapters_state(*app).attach(std::make_unique<backends::ftdi_mpsse::FtdiBackend>(
        backends::AdapterDescriptor{"FT2232H", "FT000001A", 0x0403, 0x6010, 0, 0, backends::AdapterKind::FtdiMpsse},
        backends::ftdi_mpsse::FtdiConnection(api, handle, tck.value())));
    auto device = formats::bsdl::parse_bsdl_file(bsdl);
    if (!device.ok()) return std::fprintf(stderr, "the board's BSDL did not read\n"), 1;
    app->model().devices() = {std::move(device.value())};
    app->capture().settings().sample_interval_us = interval_us;

    const bench::CoreStallWitness witness;
    FrameFigures capturing;
    auto frame = [&](FrameFigures* figures) {
        io.DeltaTime = std::chrono::duration<float>(kFramePeriod).count();
        const auto wall_start = Clock::now();
        const double started_s = monotonic_seconds();
        const double cpu_start = thread_cpu_ms();
        const int cpu_at_start = platform::this_thread_cpu();
        const std::uint64_t taken_before = qv::test::capture_state(*app).capture_receive.scans_received;
        ImGui::NewFrame();
        app::widget_positions().frame_started();
        app->update(ctx, painter);
        ImGui::Render();
        if (figures) {
            figures->cpu_ms.push_back(thread_cpu_ms() - cpu_start);
            figures->wall_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - wall_start).count());
            figures->started_s.push_back(started_s);
            figures->scans_taken.push_back(qv::test::capture_state(*app).capture_receive.scans_received - taken_before);
            // The thread may have moved once between processors: the stop counted is the longer
            // one met on either, never their sum.
            const double ended_s = monotonic_seconds();
            figures->stalled_ms.push_back(std::max(witness.stalled_ms(cpu_at_start, started_s, ended_s),
                                                   witness.stalled_ms(platform::this_thread_cpu(), started_s, ended_s)));
        }
    };

    std::printf("simulated FT2232H at %.1f MHz TCK, Cyclone V (%u-bit boundary register, %zu pins), retained interval %llu us, %.0f s\n",
                tck.value() / 1e6, app->model().selected_device().bsr_length.value_or(0), app->model().selected_device().pins.size(),
                static_cast<unsigned long long>(interval_us), seconds);
    std::fflush(stdout);

    frame(nullptr);
    app->capture().start_scan(app->roads());  // the IDCODE check first; its result starts the worker
    const auto idcode_deadline = Clock::now() + std::chrono::seconds(20);
    while (!qv::test::capture_state(*app).scan_session && Clock::now() < idcode_deadline) {
        frame(nullptr);
        std::this_thread::sleep_for(kFramePeriod);
    }
    if (!qv::test::capture_state(*app).scan_session) return std::fprintf(stderr, "the capture did not start: %s\n", app->services().status_text().c_str()), 1;

    const auto start = Clock::now();
    const double start_s = monotonic_seconds();
    const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    auto next_frame = start;
    auto next_report = start + std::chrono::seconds(60);
    while (Clock::now() < end && qv::test::capture_state(*app).scan_session) {
        std::this_thread::sleep_until(next_frame);
        frame(&capturing);
        next_frame += kFramePeriod;
        if (const auto now = Clock::now(); next_frame < now) next_frame = now;  // a late frame is not caught up
        if (Clock::now() >= next_report) {
            next_report += std::chrono::seconds(60);
            std::printf("  %4.0f s: %llu samples retained, frame CPU max so far %.2f ms, %.0f MiB resident\n",
                        std::chrono::duration<double>(Clock::now() - start).count(),
                        static_cast<unsigned long long>(app->capture().waveform().history().samples_appended()),
                        *std::max_element(capturing.cpu_ms.begin(), capturing.cpu_ms.end()), resident_mib());
            std::fflush(stdout);
        }
    }
    const bool ran_to_the_end = qv::test::capture_state(*app).scan_session.has_value();
    const double captured_s = std::chrono::duration<double>(Clock::now() - start).count();
    if (ran_to_the_end) app->capture().start_scan(app->roads());  // Stop: the worker's last batches are taken in
    frame(nullptr);

    const backends::ScanStats& counters = qv::test::capture_state(*app).capture_counters;
    const std::uint64_t taken = qv::test::capture_state(*app).capture_receive.scans_received;
    std::printf("capture                %.1f s, %s\n", captured_s, ran_to_the_end ? "stopped by the bench" : app->services().status_text().c_str());
    print_frames("frame work (CPU)", capturing.cpu_ms);
    print_frames("frame work (wall)", capturing.wall_ms);
    {
        std::vector<double> own(capturing.cpu_ms.size());
        for (std::size_t i = 0; i < own.size(); ++i) own[i] = std::max(0.0, capturing.cpu_ms[i] - capturing.stalled_ms[i]);
        print_frames("CPU less host stops", own);
        std::printf("                       (%zu processors watched for stops by the host)\n", witness.watched());
    }
    {
        std::vector<double> taken(capturing.scans_taken.begin(), capturing.scans_taken.end());
        std::printf("scans per frame        median %.0f, p99 %.0f, max %.0f\n", percentile(taken, 0.5), percentile(taken, 0.99),
                    taken.empty() ? 0.0 : *std::max_element(taken.begin(), taken.end()));
    }
    print_slow_frames(capturing, start_s, 12);
    std::printf("scans                  %llu produced, %llu dropped by the worker, %llu taken by the window (%s)\n",
                static_cast<unsigned long long>(counters.received), static_cast<unsigned long long>(counters.dropped_samples),
                static_cast<unsigned long long>(taken),
                counters.dropped_samples == 0 && taken == counters.received ? "nothing dropped" : "SCANS LOST");
    std::printf("retained               %llu samples (%.0f per s), store complete: %s, disk cache in use: %s\n",
                static_cast<unsigned long long>(app->capture().waveform().history().samples_appended()),
                static_cast<double>(app->capture().waveform().history().samples_appended()) / captured_s,
                app->capture().waveform().history().history_complete() ? "yes" : "no", app->capture().waveform().history().disk_spill_active() ? "yes" : "no");
    std::printf("resident               %.0f MiB\n", resident_mib());

    app.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return ran_to_the_end && counters.dropped_samples == 0 && taken == counters.received ? 0 : 2;
}
