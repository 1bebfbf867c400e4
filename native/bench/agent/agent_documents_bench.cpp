// Time to build the status and report documents for a 1,500-pin device with a retained 1 M-sample
// capture and a full activity log, next to the 16 ms frame. The status is built on the UI thread;
// the report here is built whole on one thread, as its worker does (the frame's own share of a
// report is in agent_report_bench). The report also runs the four vendor-tool searches.
//
//   agent_documents_bench [runs]

#include "app/agent/agent_controller.h"
#include "../../tests/support/controller_state.h"
#include "app/main_app.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace qv;
using namespace qv::app;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kPins = 1500;
constexpr std::size_t kSamples = 1'000'000;
constexpr double kFrameMs = 16.0;

model::JtagDevice wide_device() {
    model::JtagDevice device;
    device.name = "BENCH1500";
    device.ir_length = 10;
    device.bsr_length = static_cast<std::uint32_t>(3 * kPins);
    for (std::size_t i = 0; i < kPins; ++i) {
        model::Pin pin;
        pin.id = "pin-" + std::to_string(i);
        pin.name = "IO" + std::to_string(i);
        pin.direction = i % 10 == 9 ? model::PinDirection::Power : model::PinDirection::Bidir;
        pin.bsr_cell = static_cast<std::uint32_t>(3 * i);
        pin.visible = i % 7 != 0;
        pin.display_order = static_cast<std::uint32_t>(i);
        device.pins.push_back(std::move(pin));
    }
    return device;
}

// The retained capture: every pin watched, levels kept short so the bench fits in memory
// (the documents read counts, not levels).
void load_capture(MainApp& app) {
    std::vector<model::HistorySample> samples(kSamples);
    for (std::size_t i = 0; i < kSamples; ++i) {
        samples[i].levels = {static_cast<std::uint8_t>(i & 1), 0, 1, 0};
        samples[i].index = i;
        samples[i].time_us = 1000 * i;
    }
    std::vector<std::size_t> pins(kPins);
    for (std::size_t i = 0; i < kPins; ++i) pins[i] = i;
    app.capture().waveform().load_recording(std::move(samples), pins, {}, {});
    app.capture().waveform().set_source("bench-recording");
}

void fill_log(MainApp& app) {
    for (int i = 0; i < 9'999; ++i)
        activity::push_activity_log(app.services().activity().activity_log,
                                    i % 50 == 0 ? activity::LogLevel::Warning : activity::LogLevel::Info,
                                    "bench line " + std::to_string(i));
}

struct Timing {
    double median_ms, worst_ms;
    std::size_t bytes;
};

Timing time_runs(int runs, const std::function<nlohmann::json()>& build) {
    std::vector<double> ms;
    std::size_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        const nlohmann::json doc = build();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        bytes = doc.dump().size();
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back(), bytes};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    MainApp app = MainApp::create(StartupInputs{});
    app.model().devices() = {wide_device()};
    app.model().set_selected_index(0);
    load_capture(app);
    fill_log(app);

    const Timing status = time_runs(runs, [&] { return app.agent().status_json(); });
    const Timing report = time_runs(runs, [&] { return app.agent().report_json(); });
    std::printf("agent status document, %zu pins, %zu samples: median %.3f ms, worst %.3f ms, %zu bytes (frame %.0f ms)\n",
                kPins, kSamples, status.median_ms, status.worst_ms, status.bytes, kFrameMs);
    std::printf("agent report document, %zu pins, %zu samples: median %.3f ms, worst %.3f ms, %zu bytes (frame %.0f ms)\n",
                kPins, kSamples, report.median_ms, report.worst_ms, report.bytes, kFrameMs);
    return 0;
}
