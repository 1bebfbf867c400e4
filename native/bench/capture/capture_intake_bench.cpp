// Time per frame of the capture intake: 8192 scans of a 1500-bit boundary register taken
// from the scan channel, decoded for 500 watched pins, retained and appended to the
// capture store, next to the 16 ms budget of one frame. Eight register bits change between
// two scans; the second line keeps every scan (retention interval 1 us) as the worst case.
// Beside each, the reference from the same run: the same frames only decoded (retention and
// pin decode, nothing stored). The intake's CPU counts every thread of the process, not the UI
// thread alone: the helper that faults in the store's pages ahead of it works for the intake too.
// The benchmark's own scan making, on the UI thread between frames, is left out. Each line is
// the min / median / max of `repeats` runs, each on a fresh application, after one run that warms
// the process and is not counted. Keeping every scan is shown twice: from an empty store, as a
// capture starts, and once its RAM buffer has rolled over, where a long capture spends its time.
//
//   capture_intake_bench [frames] [interval-us] [repeats]   (an interval runs that line alone;
//                                                             repeats default 3)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "../../tests/support/controller_state.h"
#include "app/main_app.h"
#include "backends/scan_session.h"
#include "support/fed_scan_link.h"
#include "capture/scan_decode.h"
#include "support/process_figures.h"

#include <memory>
#include <thread>

using namespace qv;
using namespace qv::app;

namespace {

constexpr std::uint32_t kRegisterBits = 1500;  // three cells for each of the 500 pins
constexpr std::size_t kPins = 500;
constexpr std::size_t kScansPerFrame = 8192;
constexpr std::uint64_t kScansPerBatch = 64;

// Every pin has an input cell; every other pin an output cell with its control as well.
model::JtagDevice bench_device() {
    model::JtagDevice d;
    d.id = d.name = "bench";
    d.ir_length = 10;
    d.bsr_length = kRegisterBits;
    d.idcode = "0x02D120DD";
    d.sample_instruction = model::JtagInstruction{"SAMPLE", "0000000101", 5};
    for (std::size_t i = 0; i < kPins; ++i) {
        model::Pin p;
        p.name = "P" + std::to_string(i);
        p.direction = i % 2 ? model::PinDirection::Bidir : model::PinDirection::Input;
        p.bsr_cell = static_cast<std::uint32_t>(i * 3);
        p.bsr_function = i % 2 ? "bidir" : "input";
        if (i % 2) {
            p.bsr_output_cell = static_cast<std::uint32_t>(i * 3 + 1);
            p.bsr_high_impedance = model::BsrHighImpedanceControl{static_cast<std::uint32_t>(i * 3 + 2), false};
        }
        d.pins.push_back(p);
    }
    return d;
}

using bench::thread_cpu_ms;

struct Run {
    double mean_ms = 0, worst_ms = 0;
    double mean_cpu_ms = 0;        // the UI thread, in the intake
    double mean_other_cpu_ms = 0;  // every other thread, over the whole run
    std::uint64_t retained = 0;
};

// FromEmpty: the store starts empty with the default RAM buffer, which keeping every scan fills
// within the run's first frames, each new sample in fresh memory that the kernel zeroes on its
// first use; then it rolls over. Full: the buffer has rolled over before the timing starts, so
// every sample decodes into the storage of one that left.
enum class Phase { FromEmpty, Full };

constexpr std::uint64_t kSmallestRamBufferMib = 128;
constexpr int kMostFillFrames = 400;

const char* phase_name(Phase phase) { return phase == Phase::FromEmpty ? "from an empty store" : "RAM buffer full"; }

Run run(std::uint64_t interval_us, int frames, Phase phase) {
    MainApp app = MainApp::create(StartupInputs{});
    app.model().devices() = {bench_device()};
    app.capture().settings().sample_interval_us = interval_us;
    capture::WaveformHistory& history = app.capture().waveform().history();
    history.choose_storage_mode(capture::HistoryStorageMode::MemoryOnly);  // no disk in the figure
    std::optional<backends::ScanBatchSender> sender;
    qv::test::adapters_state(app).attach(std::make_unique<qv::bench::FedScanLink>(sender, kScansPerBatch));
    backends::ChainScanReport report;
    report.devices.push_back(backends::ChainDevice{"02D120DD", "bench", 1, false});
    report.capture_target = 0;
    auto [tx, rx] = platform::make_bounded_channel<backends::ChainReadMessage>(1);
    tx.try_send(backends::ChainReadMessage{backends::ChainReadResult{report, std::nullopt}, nullptr});
    qv::test::adapters_state(app).idcode_check_job.emplace(std::move(rx));
    qv::test::adapters_state(app).scan_after_idcode_check = true;
    app.capture().handle_chain_scan_result(app.roads());
    if (!qv::test::capture_state(app).scan_session) {
        std::fprintf(stderr, "capture did not start: %s\n", app.services().status_text().c_str());
        for (const auto& entry : app.services().activity().activity_log.entries)
            std::fprintf(stderr, "  %s\n", entry.message.c_str());
        std::exit(1);
    }

    std::mt19937_64 rng(1);
    std::vector<std::uint8_t> pattern((kRegisterBits + 7) / 8);
    std::uint64_t index = 0, received = 0;
    Run out;
    double total = 0;
    const auto send_frame = [&] {
        for (std::size_t b = 0; b < kScansPerFrame / kScansPerBatch; ++b) {
            std::vector<backends::ScanRecord> scans;
            scans.reserve(kScansPerBatch);
            for (std::uint64_t i = 0; i < kScansPerBatch; ++i, ++index) {
                // A bench board: a handful of cells change between two scans.
                for (int flip = 0; flip < 8; ++flip) {
                    const std::uint64_t bit = rng() % kRegisterBits;
                    pattern[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
                }
                scans.push_back(backends::ScanRecord{pattern, index, index * 50});  // 20,000 scans/s
            }
            received += kScansPerBatch;
            backends::send_scan_batch(*sender, std::move(scans), received, 0, std::chrono::steady_clock::now(), 1'000'000,
                            kScansPerBatch);
        }
    };
    if (phase == Phase::Full) {
        // Untimed: fill the smallest RAM buffer the settings allow until the oldest samples roll
        // out; from then on each kept scan decodes into a sample that left, as a long capture does.
        history.resize_ram_buffer(kSmallestRamBufferMib);
        for (int f = 0; f < kMostFillFrames && history.history_complete(); ++f) {
            send_frame();
            app.capture().poll_scan_session(app.roads());
        }
        if (history.history_complete()) {
            std::fprintf(stderr, "the RAM buffer did not fill in %d frames\n", kMostFillFrames);
            std::exit(1);
        }
    }
    const double process_start_ms = bench::process_cpu_seconds() * 1e3;
    const double ui_start_ms = thread_cpu_ms();
    for (int f = 0; f < frames; ++f) {
        send_frame();
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = thread_cpu_ms();
        app.capture().poll_scan_session(app.roads());
        out.mean_cpu_ms += thread_cpu_ms() - cpu_start;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        total += ms;
        out.worst_ms = std::max(out.worst_ms, ms);
    }
    // The helpers run behind the intake: what they still have to do for these frames is theirs.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The process's CPU less the UI thread's (intake and scan making alike): the other threads'.
    const double other_ms = (bench::process_cpu_seconds() * 1e3 - process_start_ms) - (thread_cpu_ms() - ui_start_ms);
    out.mean_ms = total / frames;
    out.mean_cpu_ms /= frames;
    out.mean_other_cpu_ms = std::max(0.0, other_ms) / frames;
    out.retained = history.samples_appended();
    app.capture().stop_scan(app.model().selected_device(), "bench", "bench");
    return out;
}

// CPU per frame of decoding alone: the same scans through retention and the pin decode.
double decode_only_ms(std::uint64_t interval_us, int frames) {
    const model::JtagDevice device = bench_device();
    std::vector<std::size_t> pins(kPins);
    for (std::size_t i = 0; i < kPins; ++i) pins[i] = i;
    std::mt19937_64 rng(1);
    std::vector<std::uint8_t> pattern((kRegisterBits + 7) / 8);
    std::optional<std::uint64_t> last;
    std::uint64_t index = 0;
    double total = 0;
    for (int f = 0; f < frames; ++f) {
        std::vector<backends::ScanRecord> scans;
        scans.reserve(kScansPerFrame);
        for (std::size_t i = 0; i < kScansPerFrame; ++i, ++index) {
            for (int flip = 0; flip < 8; ++flip) {
                const std::uint64_t bit = rng() % kRegisterBits;
                pattern[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
            }
            scans.push_back(backends::ScanRecord{pattern, index, index * 50});
        }
        const double start = thread_cpu_ms();
        const capture::DecodeTable table = capture::build_decode_table(device, pins);
        std::vector<model::HistorySample> kept = capture::retain_and_decode_scans(scans, last, interval_us, table);
        total += thread_cpu_ms() - start;
    }
    return total / frames;
}

struct Spread {
    double min, median, max;
};

Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

void print_line(std::uint64_t interval, Phase phase, int frames, int repeats) {
    std::vector<double> ui, others, all, wall, worst, decode, ratio;
    std::uint64_t retained = 0;
    for (int i = 0; i < repeats; ++i) {
        const Run r = run(interval, frames, phase);
        const double decode_ms = decode_only_ms(interval, frames);
        ui.push_back(r.mean_cpu_ms);
        others.push_back(r.mean_other_cpu_ms);
        all.push_back(r.mean_cpu_ms + r.mean_other_cpu_ms);
        wall.push_back(r.mean_ms);
        worst.push_back(r.worst_ms);
        decode.push_back(decode_ms);
        ratio.push_back(decode_ms > 0 ? (r.mean_cpu_ms + r.mean_other_cpu_ms) / decode_ms : 0.0);
        retained = r.retained;
    }
    const Spread a = spread(all), u = spread(ui), o = spread(others), w = spread(wall), x = spread(worst),
                 d = spread(decode), q = spread(ratio);
    std::printf("  keep one scan per %4llu us, %s: CPU, every thread %.3f / %.3f / %.3f ms/frame (UI thread %.3f / %.3f / "
                "%.3f, other threads %.3f / %.3f / %.3f; median %.1f%% of a 16 ms frame, %.2f M scans/s); wall mean "
                "%.3f / %.3f / %.3f ms, worst %.3f / %.3f / %.3f ms; %llu retained\n",
                static_cast<unsigned long long>(interval), phase_name(phase), a.min, a.median, a.max, u.min, u.median,
                u.max, o.min, o.median, o.max, a.median / 16.0 * 100.0,
                static_cast<double>(kScansPerFrame) / a.median / 1000.0, w.min, w.median, w.max, x.min, x.median, x.max,
                static_cast<unsigned long long>(retained));
    std::printf("      reference, decoding alone: CPU %.3f / %.3f / %.3f ms/frame; intake (every thread) / decoding "
                "%.2f / %.2f / %.2f (target at most 2)\n",
                d.min, d.median, d.max, q.min, q.median, q.max);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int repeats = argc > 3 ? std::max(3, std::atoi(argv[3])) : 3;
    std::printf("capture intake: %zu scans/frame, %u-bit register, %zu watched pins, %d frames, min / median / max of %d runs\n",
                kScansPerFrame, kRegisterBits, kPins, frames, repeats);
    const bool only_default = std::getenv("QV_BENCH_DEFAULT_ONLY") != nullptr;
    // Not counted: the process's first capture is the first to touch the memory a capture uses.
    // On a virtual machine that first touch can also cost the host's own page faults (and again
    // for memory the guest has since handed back to the host); it made most lines' first run
    // their slowest by far.
    (void)run(1, frames, Phase::FromEmpty);
    std::vector<std::uint64_t> intervals{1000, 1};
    if (argc > 2) intervals = {std::max<std::uint64_t>(1, std::strtoull(argv[2], nullptr, 10))};
    for (const std::uint64_t interval : intervals) {
        if (only_default && interval == 1) break;
        // Keeping every scan fills the buffer within a few seconds of capture, so its steady state
        // is shown too; a sparser retention spends most of a capture filling it.
        std::vector<Phase> phases{Phase::FromEmpty};
        if (interval == 1) phases.push_back(Phase::Full);
        for (const Phase phase : phases) print_line(interval, phase, frames, repeats);
    }
    return 0;
}
