// VCD import (default 64 pins x 250,000 timestamps, every pin toggling at its own rate) next
// to `vcd2fst` converting the same file in the same run: wall time, this process's CPU
// time, and the peak memory of each (the import's high-water mark over what was held before).
//
//   vcd_import_bench [timestamps] [work-folder]

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "formats/vcd/vcd_reader.h"
#include "platform/process.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double status_mib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t n = std::char_traits<char>::length(field);
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::strtod(line.c_str() + n, nullptr) / 1024.0;
    return 0.0;
}

struct ToolRun {
    double wall = -1.0;  // negative when the tool is absent or failed
    double cpu = -1.0;   // user + system seconds, negative when not reported
    double peak_mib = -1.0;
};

// `vcd2fst` under /usr/bin/time: its wall time, CPU time and peak resident MiB.
ToolRun run_vcd2fst(const std::filesystem::path& vcd, const std::filesystem::path& dir) {
    const auto report = dir / "vcd2fst.time";
    qv::platform::SpawnOptions spawn;
    spawn.program = "/usr/bin/time";
    spawn.args = {"-f", "%e %M %U %S", "-o", report.string(), "vcd2fst", vcd.string(), (dir / "bench.fst").string()};
    const auto start = Clock::now();
    auto r = qv::platform::run_captured(spawn, {std::chrono::minutes(5)});
    const double wall = seconds_since(start);
    if (!r.ok() || !r->status.success()) return {};
    std::ifstream in(report);
    double elapsed = 0, kib = 0, user = 0, system = 0;
    if (!(in >> elapsed >> kib >> user >> system)) return {wall, -1.0, -1.0};
    return {wall, user + system, kib / 1024.0};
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

    std::ofstream("/proc/self/clear_refs") << "5";
    const double rss_before = status_mib("VmRSS:");
    qv::formats::LoadProgress progress;
    const long faults_start = minor_faults();
    const double cpu_start = cpu_seconds();
    const auto start = Clock::now();
    auto loaded = qv::formats::vcd::read_vcd_file(vcd, progress);
    const double wall = seconds_since(start);
    const double cpu = cpu_seconds() - cpu_start;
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
    const ToolRun tool = run_vcd2fst(vcd, dir);
    if (tool.wall > 0) {
        std::printf("vcd2fst                 %.3f s wall, %.3f s CPU, peak %.0f MiB\n", tool.wall, tool.cpu, tool.peak_mib);
        std::printf("import / vcd2fst time   %.2f (target at most 1)\n", wall / tool.wall);
        if (tool.cpu > 0) std::printf("import / vcd2fst CPU    %.2f\n", cpu / tool.cpu);
    } else {
        std::printf("vcd2fst not available (gtkwave): no reference\n");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
