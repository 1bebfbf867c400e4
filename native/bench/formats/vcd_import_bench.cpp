// VCD import (default 64 pins x 250,000 timestamps, every pin toggling at its own rate) next
// to `vcd2fst` converting the same file in the same run: wall time, this process's CPU
// time, and the peak memory of each (the import's high-water mark over what was held before).
//
//   vcd_import_bench [timestamps] [work-folder]

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/vcd/vcd_reader.h"
#include "support/process_figures.h"
#include "support/timed_command.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;
using qv::bench::status_mib;

long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// `vcd2fst` under /usr/bin/time: its wall time, CPU time and peak resident MiB.
qv::bench::CommandTimes run_vcd2fst(const std::filesystem::path& vcd, const std::filesystem::path& dir) {
    qv::bench::TimedCommand command;
    command.argv = {"vcd2fst", vcd.string(), (dir / "bench.fst").string()};
    command.timeout = std::chrono::minutes(5);
    command.usage_file = dir / "vcd2fst.time";
    return qv::bench::time_command(command);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t stamps = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 250'000;
    const std::filesystem::path dir =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "qv-vcd-bench";
    std::filesystem::create_directories(dir);
    constexpr std::size_t kPins = 64;
    const auto vcd = dir / "bench.vcd";
    {
        std::string text = "$timescale 1 us $end\n$scope module bench $end\n";
        for (std::size_t p = 0; p < kPins; ++p)
            text += "$var wire 1 v" + std::to_string(p) + " SIG" + std::to_string(p) + " $end\n";
        text += "$upscope $end\n$enddefinitions $end\n";
        for (std::uint64_t t = 0; t < stamps; ++t) {
            text += '#' + std::to_string(t * 10) + '\n';
            // Pin p toggles every 2^(p % 8 + 2) timestamps, about four changes per timestamp
            // (some 7 MB in all); the first stamp sets every pin.
            for (std::size_t p = 0; p < kPins; ++p) {
                const unsigned shift = static_cast<unsigned>(p % 8 + 2);
                if (t != 0 && t % (std::uint64_t{1} << shift) != 0) continue;
                text += ((t >> shift) & 1) ? '1' : '0';
                text += 'v' + std::to_string(p) + '\n';
            }
        }
        std::ofstream(vcd, std::ios::binary) << text;
    }
    const double file_mib = static_cast<double>(std::filesystem::file_size(vcd)) / (1 << 20);

    qv::bench::reset_peak_rss();
    const double rss_before = status_mib("VmRSS:");
    qv::formats::LoadProgress progress;
    const long faults_start = minor_faults();
    const double cpu_start = qv::bench::process_cpu_seconds();
    const auto start = Clock::now();
    auto loaded = qv::formats::vcd::read_vcd_file(vcd, progress);
    const double wall = seconds_since(start);
    const double cpu = qv::bench::process_cpu_seconds() - cpu_start;
    const long faults = minor_faults() - faults_start;
    const double peak = status_mib("VmHWM:") - rss_before;
    if (!loaded) {
        std::fprintf(stderr, "import failed: %s\n", loaded.error().message().c_str());
        return 1;
    }
    std::printf("vcd                     %zu pins x %llu timestamps, %.1f MiB\n", kPins,
                static_cast<unsigned long long>(stamps), file_mib);
    std::printf("import                  %.3f s wall, %.3f s CPU, %zu samples, peak %.0f MiB over %.0f MiB, %ld page faults\n",
                wall, cpu, loaded->samples.size(), peak, rss_before, faults);
    const auto tool = run_vcd2fst(vcd, dir);
    if (tool.wall_s > 0) {
        std::printf("vcd2fst                 %.3f s wall, %.3f s CPU, peak %.0f MiB\n", tool.wall_s, tool.cpu_s, tool.peak_mib);
        std::printf("import / vcd2fst time   %.2f (target at most 1)\n", wall / tool.wall_s);
        if (tool.cpu_s > 0) std::printf("import / vcd2fst CPU    %.2f\n", cpu / tool.cpu_s);
    } else {
        std::printf("vcd2fst not available (gtkwave): no reference\n");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
