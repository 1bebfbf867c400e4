// An agent report during a long capture, as the window meets it: the UI-thread work of the frame
// that takes a report and the status request behind it, next to one 16 ms frame and to the whole
// report built on one thread (what the frame did before); whether the status was answered in that
// frame; and the resident memory after ten reports. 298 pins at 1 ms, every pin watched.
//
//   agent_report_bench [runs] [samples]     (defaults: 3 runs, 300000 samples = 5 minutes)

#include "app/agent/agent_controller.h"
#include "../../tests/support/controller_state.h"
#include "app/main_app.h"
#include "platform/memory_advice.h"
#include "support/process_figures.h"
#include "support/spread.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace qv;
using namespace qv::app;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t kPins = 298;
constexpr double kFrameMs = 16.0;
constexpr int kReportsForMemory = 10;

model::JtagDevice capture_device() {
    model::JtagDevice device;
    device.name = "BENCH298";
    device.ir_length = 10;
    device.bsr_length = static_cast<std::uint32_t>(3 * kPins);
    for (std::size_t i = 0; i < kPins; ++i) {
        model::Pin pin;
        pin.id = "pin-" + std::to_string(i);
        pin.name = "IO" + std::to_string(i);
        pin.direction = i % 10 == 9 ? model::PinDirection::Power : model::PinDirection::Bidir;
        pin.bsr_cell = static_cast<std::uint32_t>(3 * i);
        pin.display_order = static_cast<std::uint32_t>(i);
        device.pins.push_back(std::move(pin));
    }
    return device;
}

// A counter on the pins: pin p toggles every 2^(p % 12) samples.
void load_capture(MainApp& app, std::size_t count) {
    std::vector<model::HistorySample> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i].levels.resize(kPins);
        for (std::size_t p = 0; p < kPins; ++p) samples[i].levels[p] = static_cast<std::uint8_t>((i >> (p % 12)) & 1);
        samples[i].index = i;
        samples[i].time_us = 1000 * i;
    }
    std::vector<std::size_t> pins(kPins);
    for (std::size_t p = 0; p < kPins; ++p) pins[p] = p;
    app.capture().waveform().load_recording(std::move(samples), pins, {}, {});
    app.capture().waveform().set_source("hardware-capture");
}

// The hand-off as the bridge feeds it: a report and the status request behind it in one frame.
struct Frame {
    double wall_ms, cpu_ms;
    bool status_in_frame;
    platform::OneshotReceiver<agent::http::AgentReply> report;
};

Frame report_frame(MainApp& app) {
    auto [sender, receiver] = platform::make_bounded_channel<agent::AgentCommandEnvelope>(agent::COMMAND_CHANNEL_CAPACITY);
    auto [report_sender, report_receiver] = platform::make_oneshot<agent::http::AgentReply>();
    auto [status_sender, status_receiver] = platform::make_oneshot<agent::http::AgentReply>();
    const auto deadline = platform::monotonic_now() + 10s;
    (void)sender.try_send({std::move(report_sender), agent::command::Report{}, deadline, nullptr});
    (void)sender.try_send({std::move(status_sender), agent::command::Status{}, deadline, nullptr});
    const auto executor = app.agent().frame_executor();
    const double cpu0 = bench::thread_cpu_ms();
    const auto start = bench::Clock::now();
    agent::answer_queued_commands(receiver, *executor);
    const double wall = std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();
    const double cpu = bench::thread_cpu_ms() - cpu0;
    return {wall, cpu, status_receiver.try_recv().has_value(), std::move(report_receiver)};
}

// Frames on until the report is in: the wall time until then, and the UI-thread work of those
// frames' polls (one of them takes the report when the worker before it was still ending).
struct Await {
    double wall_ms, polls_ms, longest_poll_ms;
};

Await await_report(MainApp& app, platform::OneshotReceiver<agent::http::AgentReply>& report) {
    const auto start = bench::Clock::now();
    Await out{0, 0, 0};
    while (!report.recv_timeout(2ms).has_value()) {
        const auto poll_start = bench::Clock::now();
        app.agent().poll_reports();
        app.agent().forward_deferred_answers();
        const double ms = std::chrono::duration<double, std::milli>(bench::Clock::now() - poll_start).count();
        out.polls_ms += ms;
        out.longest_poll_ms = std::max(out.longest_poll_ms, ms);
    }
    out.wall_ms = std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count();
    return out;
}

// Until the worker has ended and nothing waits: the figures of memory are read at rest.
void settle(MainApp& app) {
    while (!app.agent().reports_idle()) {
        std::this_thread::sleep_for(1ms);
        app.agent().poll_reports();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
    const std::size_t samples = argc > 2 ? static_cast<std::size_t>(std::atoll(argv[2])) : 300'000;
    MainApp app = MainApp::create(StartupInputs{});
    app.model().devices() = {capture_device()};
    app.model().set_selected_index(0);
    load_capture(app, samples);
    for (int i = 0; i < 9'999; ++i)
        activity::push_activity_log(app.services().activity().activity_log,
                                    i % 50 == 0 ? activity::LogLevel::Warning : activity::LogLevel::Info,
                                    "bench line " + std::to_string(i));

    const double rss_start = bench::status_mib("VmRSS:");
    // One report through the hand-off first: the worker thread and its arena exist from here on.
    {
        Frame warm = report_frame(app);
        await_report(app, warm.report);
        settle(app);
    }
    const double rss_before = bench::status_mib("VmRSS:");
    std::vector<double> ui_work, longest_call, ui_cpu, worker, rss;
    int status_in_frame = 0;
    for (int i = 0; i < std::max(runs, kReportsForMemory); ++i) {
        Frame f = report_frame(app);
        const Await a = await_report(app, f.report);
        ui_work.push_back(f.wall_ms + a.polls_ms);
        longest_call.push_back(std::max(f.wall_ms, a.longest_poll_ms));
        ui_cpu.push_back(f.cpu_ms);
        status_in_frame += f.status_in_frame ? 1 : 0;
        worker.push_back(a.wall_ms);
        settle(app);
        rss.push_back(bench::status_mib("VmRSS:"));
    }
    const double rss_after = bench::status_mib("VmRSS:");

    // Reference: the whole report on the calling thread, as the frame built it before, and what
    // as many reports built that way leave resident.
    std::vector<double> whole;
    for (std::size_t i = 0; i < ui_work.size(); ++i) {
        const auto start = bench::Clock::now();
        const nlohmann::json doc = app.agent().report_json();
        whole.push_back(std::chrono::duration<double, std::milli>(bench::Clock::now() - start).count());
    }
    const double rss_after_whole = bench::status_mib("VmRSS:");
    // What handing the free heap back costs, on a heap the reports built whole have left.
    const auto trim_start = bench::Clock::now();
    platform::release_free_heap();
    const double trim_ms = std::chrono::duration<double, std::milli>(bench::Clock::now() - trim_start).count();

    const bench::Spread w = bench::spread_of(whole), u = bench::spread_of(ui_work), l = bench::spread_of(longest_call),
                       c = bench::spread_of(ui_cpu), wk = bench::spread_of(worker);
    std::printf("agent report during a capture, %zu pins x %zu samples at 1 ms, %zu reports\n", kPins, samples,
                ui_work.size());
    std::printf("  UI-thread work per report (its frame with a status behind it, and the polls until it is answered): "
                "min %.2f / median %.2f / max %.2f ms; longest single call min %.2f / median %.2f / max %.2f ms   "
                "(reference: one frame %.0f ms)\n",
                u.min, u.median, u.max, l.min, l.median, l.max, kFrameMs);
    std::printf("  UI-thread CPU of the report's frame: min %.2f / median %.2f / max %.2f ms   (target: max at most 4 ms at "
                "every length)\n",
                c.min, c.median, c.max);
    std::printf("  reference, the whole report on one thread (the frame's work before): min %.1f / median %.1f / max "
                "%.1f ms\n",
                w.min, w.median, w.max);
    std::printf("  report answered by its worker after: min %.1f / median %.1f / max %.1f ms\n", wk.min, wk.median,
                wk.max);
    std::printf("  status behind the report answered within the report's frame: %d of %zu\n", status_in_frame,
                ui_work.size());
    std::printf("  resident: %.1f MiB before any report, %.1f MiB after the first, %.1f MiB after %zu more (%+.1f MiB "
                "against before any); after each:",
                rss_start, rss_before, rss_after, ui_work.size(), rss_after - rss_start);
    for (const double mib : rss) std::printf(" %.0f", mib);
    std::printf("\n  reference, the same reports built whole on one thread: %+.1f MiB more; handing the free heap back "
                "then took %.2f ms\n",
                rss_after_whole - rss_after, trim_ms);
    return 0;
}
