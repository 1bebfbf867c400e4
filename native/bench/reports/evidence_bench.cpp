// Time and peak memory of the waveform evidence export on a long capture: 60 s at 1 ms per
// sample x 64 lanes (by default), built and streamed to a file the way "Export Evidence" does.
// With --tree the sample rows are also built as one JSON value tree, to show what the streamed
// rows save.
//
//   evidence_bench [seconds] [--tree]

#include "analysis/evidence/waveform_evidence.h"
#include "reports/report_file.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kLanes = 64;
constexpr double kFrameMs = 16.0;
constexpr double kBudgetSeconds = 2.0;  // an export may hold the window for a moment, not longer
constexpr double kBudgetMib = 256.0;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Scans for the line starting with "VmHWM:", skips those 6 characters and lets strtod pass over
// the blanks. The kernel gives kB, so 204800 becomes 200.0 MiB. Without such a line the result is
// 0.
double peak_rss_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}
// On Linux, writing 5 here lowers the peak to the current resident size. The temporary stream
// closes at the end of the statement, so the write is out before the function returns.
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

model::JtagDevice bench_device() {
    model::JtagDevice d;
    d.id = "bench";
    d.name = "BENCH";
    d.part_number = "BENCH";
    for (std::size_t p = 0; p < kLanes; ++p) {
        model::Pin pin;
        pin.id = "p" + std::to_string(p);
        pin.name = "IO" + std::to_string(p);
        pin.number = "N" + std::to_string(p);
        pin.direction = model::PinDirection::Bidir;
        d.pins.push_back(pin);
    }
    return d;
}

// Lane p toggles every (p % 13 + 1) samples, with a z now and then on every eighth lane.
std::vector<model::HistorySample> make_rows(std::uint64_t count) {
    std::vector<model::HistorySample> rows(count);
    for (std::uint64_t k = 0; k < count; ++k) {
        rows[k].index = k;
        rows[k].time_us = k * 1000;
        rows[k].levels.resize(kLanes);
        for (std::size_t p = 0; p < kLanes; ++p) {
            // Lane 2 has a run of 3: samples 0 to 2 are low, 3 to 5 high. Lane 13 wraps round to
            // the pattern of lane 0, toggling at every sample.
            rows[k].levels[p] = static_cast<std::uint8_t>((k / (p % 13 + 1)) % 2);
            // Replaces the level just set on lanes 7, 15, ... 63 at samples 0, 97, 194 and so on.
            if (p % 8 == 7 && k % 97 == 0) rows[k].levels[p] = model::kLevelZ;
        }
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seconds = 60;
    bool tree = false;
    for (int i = 1; i < argc; ++i) {
        // Any other argument is read as the seconds, and the last one wins. Text that is not a
        // number gives 0, hence no rows.
        if (std::strcmp(argv[i], "--tree") == 0)
            tree = true;
        else
            seconds = std::strtoull(argv[i], nullptr, 10);
    }
    const std::uint64_t count = seconds * 1000;
    const model::JtagDevice device = bench_device();
    const std::vector<model::HistorySample> rows = make_rows(count);
    // Taken once the rows exist, so that subtracting it leaves what the export adds.
    const double base_mib = peak_rss_mib();
    std::printf("evidence export: %llu samples x %zu lanes (%.1f MiB of retained rows held by the caller)\n",
                static_cast<unsigned long long>(count), kLanes, base_mib);

    // The process id keeps runs at the same time from writing to one file.
    const auto path = std::filesystem::temp_directory_path() / ("evidence_bench_" + std::to_string(::getpid()) + ".json");
    reset_peak_rss();
    const auto start = Clock::now();
    analysis::evidence::EvidenceInputs in;
    // Held as a pointer, so the device must outlive the build.
    in.device = &device;
    in.rows = rows;
    in.source_label = "usb-blaster-quartus-microseconds";
    in.tck_hz = 6'000'000;
    analysis::evidence::WaveformEvidence evidence = analysis::evidence::build_waveform_evidence(in);
    // Both times count from the same start, so the total includes this build.
    const double build_s = seconds_since(start);
    auto written = reports::write_pretty_json_stream(
        path, [&evidence](base::json::JsonWriter& w) { analysis::evidence::write_waveform_evidence(w, evidence); });
    const double total_s = seconds_since(start);
    const double peak = peak_rss_mib();
    // The size has to be read before the file is removed; the removal comes ahead of the error
    // check so that a failed write leaves no file behind either.
    const auto bytes = written ? std::filesystem::file_size(path) : 0;
    std::filesystem::remove(path);
    if (!written) {
        std::printf("write failed: %s\n", written.error().text().c_str());
        return 1;
    }
    std::printf("  checks and members: %8.1f ms\n", build_s * 1000.0);
    // 800 ms would print as 50 frames. Going over a budget only changes the printed word, not the
    // exit code.
    std::printf("  whole export:       %8.1f ms  (%.0f frames of %.0f ms; budget %.1f s)  %s\n", total_s * 1000.0,
                total_s * 1000.0 / kFrameMs, kFrameMs, kBudgetSeconds, total_s <= kBudgetSeconds ? "within" : "OVER");
    std::printf("  file:               %8.1f MiB\n", static_cast<double>(bytes) / (1024.0 * 1024.0));
    std::printf("  peak memory:        %8.1f MiB (%.1f MiB above the rows; budget %.0f MiB)  %s\n", peak,
                peak - base_mib, kBudgetMib, peak - base_mib <= kBudgetMib ? "within" : "OVER");

    if (tree) {
        // Without a new reset the figure would still include the export's peak.
        reset_peak_rss();
        const auto tree_start = Clock::now();
        nlohmann::json samples = nlohmann::json::array();
        for (const model::HistorySample& row : rows) {
            nlohmann::json object = {{"time_ms", static_cast<double>(row.time_us) / 1000.0}};
            // Each row's object stores its own 64 key strings, such as "p0::IO0", beside the time;
            // at 60,000 rows that is 3,840,000 keys.
            for (std::size_t p = 0; p < kLanes; ++p) object[device.pins[p].id + "::" + device.pins[p].name] = row.levels[p];
            samples.push_back(std::move(object));
        }
        std::printf("  rows as a value tree: %8.1f ms, peak %.1f MiB (%.1f MiB above the rows)\n",
                    seconds_since(tree_start) * 1000.0, peak_rss_mib(), peak_rss_mib() - base_mib);
    }
    return 0;
}
