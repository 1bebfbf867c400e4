// Memory of `quellmar-vorn-convert` on a file far larger than memory should hold: a generated
// VCD of 2 GiB (the narrow shape: 8 signals, one change per timestamp, as many as fit) converted
// to .qm and that .qm back to VCD, each `runs` times. Printed: the wall time and the tool's peak
// resident memory (from the child's own resource usage, as its parent reaps it) as
// min/median/max, beside the bound of 64 MiB plus the .qm block list.
//
// The files go into a temporary folder that is deleted afterwards; the run is refused when the
// disk has not room for them with 4 GiB to spare.
//
//   convert_memory_bench [gib] [runs] [work-folder]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gzip_blocks.h"
#include "platform/process.h"
#include "support/process_figures.h"
#include "support/spread.h"
#include "support/waveform_shapes.h"

namespace {

namespace fs = std::filesystem;
constexpr double kMiB = 1 << 20;

struct Run {
    double wall_s = 0, peak_mib = 0;
    std::string refusal;  // the tool's message when it did not convert
};

Run convert(const fs::path& source, const fs::path& target) {
    std::error_code ignored;
    fs::remove(target, ignored);
    qv::platform::SpawnOptions spawn;
    spawn.program = QV_CONVERT_TOOL_PATH;
    spawn.args = {source.string(), target.string()};
    const auto start = qv::bench::Clock::now();
    auto ran = qv::platform::run_captured(spawn, {std::chrono::hours(2)});
    Run run;
    run.wall_s = qv::bench::seconds_since(start);
    if (!ran) return {run.wall_s, -1, ran.error().message()};
    run.peak_mib = ran->peak_resident_bytes ? static_cast<double>(*ran->peak_resident_bytes) / kMiB : -1;
    if (!ran->status.success()) run.refusal = ran->stderr_text.empty() ? "exit without a message" : ran->stderr_text;
    return run;
}

void print(const char* label, const std::vector<Run>& runs, double bound_mib) {
    std::vector<double> walls, peaks;
    for (const auto& run : runs) {
        if (!run.refusal.empty()) {
            std::printf("  %-12s refused after %.2f s, peak %.0f MiB: %s", label, run.wall_s, run.peak_mib, run.refusal.c_str());
            return;
        }
        walls.push_back(run.wall_s);
        peaks.push_back(run.peak_mib);
    }
    const auto t = qv::bench::spread_of(walls), m = qv::bench::spread_of(peaks);
    std::printf("  %-12s min %8.2f  median %8.2f  max %8.2f s\n", label, t.min, t.median, t.max);
    std::printf("  %-12s peak min %6.0f  median %6.0f  max %6.0f MiB, bound %.1f MiB: %s\n", "", m.min, m.median, m.max, bound_mib,
                m.max <= bound_mib && m.min >= 0 ? "within" : "OVER");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const double gib = argc > 1 ? std::strtod(argv[1], nullptr) : 2.0;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    const fs::path dir = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "qv-convert-memory-bench";
    const auto bytes = static_cast<std::uint64_t>(gib * (1ull << 30));

    fs::create_directories(dir);
    // The source, the .qm (smaller than its source) and the VCD back, which holds every signal at
    // each time and so may be four times the source.
    const std::uint64_t needed = bytes * 6 + (4ull << 30);
    const auto room = fs::space(dir).available;
    if (room < needed) {
        std::fprintf(stderr, "%s has %.1f GiB free; this run needs %.1f GiB\n", dir.c_str(), static_cast<double>(room) / (1ull << 30),
                     static_cast<double>(needed) / (1ull << 30));
        fs::remove_all(dir);
        return 1;
    }
    const fs::path vcd = dir / "large.vcd", qm = dir / "large.qm", back = dir / "back.vcd";
    if (!qv::bench::write_narrow_vcd(vcd, UINT64_MAX, bytes)) {
        std::fprintf(stderr, "could not write %s\n", vcd.c_str());
        fs::remove_all(dir);
        return 1;
    }
    // The kernel counts what a forked child shared with its parent before exec, so this process
    // stays small and says how small.
    const double bound = 64.0 + static_cast<double>(qv::base::kMaxGzipBlocks * sizeof(qv::base::GzipBlockEntry)) / kMiB;
    std::printf("source %s: %.2f GiB; this process resident %.0f MiB (peak %.0f MiB)\n", vcd.filename().c_str(),
                static_cast<double>(fs::file_size(vcd)) / (1ull << 30), qv::bench::status_mib("VmRSS:"),
                qv::bench::status_mib("VmHWM:"));
    std::vector<Run> there, back_again;
    for (int r = 0; r < runs; ++r) {
        there.push_back(convert(vcd, qm));
        if (!there.back().refusal.empty()) break;
        back_again.push_back(convert(qm, back));
        std::error_code ignored;
        fs::remove(back, ignored);
        if (!back_again.back().refusal.empty()) break;
    }
    if (fs::exists(qm)) std::printf("  .qm %.1f MiB\n", static_cast<double>(fs::file_size(qm)) / kMiB);
    print("VCD to .qm", there, bound);
    if (!back_again.empty()) print(".qm to VCD", back_again, bound);
    fs::remove_all(dir);
    const bool refused = !there.back().refusal.empty() || (!back_again.empty() && !back_again.back().refusal.empty());
    return refused ? 1 : 0;
}
