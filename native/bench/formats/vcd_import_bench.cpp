// VCD import next to `vcd2fst` converting the same file in the same run, on three dumps: a narrow
// one (8 signals, 2,000,000 changes, one per timestamp), a wide one (512 signals, 100,000
// timestamps, some 8 changes each) and the program's own export of a capture at 1 ms (298 pins
// with drives, 596 columns; 43,000 samples by default). Each is timed `runs` times, the import
// and the tool taking turns: wall time as min/median/max, the ratio of the medians, and the
// import's peak memory over what was held before it.
//
//   vcd_import_bench [runs] [export-samples] [work-folder]

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/vcd/vcd_reader.h"
#include "support/process_figures.h"
#include "support/spread.h"
#include "support/timed_command.h"
#include "support/waveform_shapes.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;

using qv::bench::Spread;
using qv::bench::spread_of;

qv::bench::CommandTimes run_vcd2fst(const std::filesystem::path& vcd, const std::filesystem::path& dir) {
    qv::bench::TimedCommand command;
    command.argv = {"vcd2fst", vcd.string(), (dir / "bench.fst").string()};
    command.timeout = std::chrono::minutes(5);
    return qv::bench::time_command(command);
}

// Imports the generated `vcd` `runs` times beside vcd2fst and prints the figures.
bool measure(const char* name, const std::filesystem::path& vcd, int runs, const std::filesystem::path& dir) {
    std::vector<double> ours, tool, peaks;
    std::size_t samples = 0, signals = 0;
    for (int r = 0; r < runs; ++r) {
        ::malloc_trim(0);
        qv::bench::reset_peak_rss();
        const double rss_before = qv::bench::status_mib("VmRSS:");
        {
            qv::formats::LoadProgress progress;
            const auto start = Clock::now();
            auto loaded = qv::formats::vcd::read_vcd_file(vcd, progress);
            ours.push_back(seconds_since(start));
            peaks.push_back(qv::bench::status_mib("VmHWM:") - rss_before);
            if (!loaded) {
                std::fprintf(stderr, "%s: import failed: %s\n", name, loaded.error().message().c_str());
                return false;
            }
            samples = static_cast<std::size_t>(qv::model::row_count(*loaded));
            signals = loaded->device.pins.size();
        }
        const auto times = run_vcd2fst(vcd, dir);
        if (times.wall_s > 0) tool.push_back(times.wall_s);
    }
    const Spread o = spread_of(ours), m = spread_of(peaks);
    std::printf("%-8s %zu signals x %zu timestamps, %.1f MiB\n", name, signals, samples,
                static_cast<double>(std::filesystem::file_size(vcd)) / (1 << 20));
    std::printf("  import   min %.3f  median %.3f  max %.3f s, peak median %.0f MiB\n", o.min, o.median, o.max, m.median);
    if (tool.size() == ours.size()) {
        const Spread t = spread_of(tool);
        std::printf("  vcd2fst  min %.3f  median %.3f  max %.3f s\n", t.min, t.median, t.max);
        std::printf("  import / vcd2fst (medians)  %.2f  (target at most 1)\n", o.median / t.median);
    } else {
        std::printf("  vcd2fst not available (gtkwave): no reference\n");
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
    const std::uint64_t export_samples = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 43'000;
    const std::filesystem::path dir =
        argc > 3 ? std::filesystem::path(argv[3]) : std::filesystem::temp_directory_path() / "qv-vcd-bench";
    std::filesystem::create_directories(dir);
    const auto narrow = dir / "narrow.vcd", wide = dir / "wide.vcd", own = dir / "export.vcd";
    std::string generated = qv::bench::write_narrow_vcd(narrow, 2'000'000) && qv::bench::write_wide_vcd(wide)
                                ? qv::bench::export_capture_vcd(qv::bench::generate_capture(export_samples), own)
                                : "the generated VCDs could not be written";
    if (!generated.empty()) {
        std::fprintf(stderr, "vcd_import_bench: %s\n", generated.c_str());
        return 1;
    }
    bool ok = measure("narrow", narrow, runs, dir);
    ok = measure("wide", wide, runs, dir) && ok;
    ok = measure("export", own, runs, dir) && ok;
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
