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
#include <fstream>
#include <string>
#include <vector>

#include "formats/export_columns.h"
#include "formats/vcd/vcd_reader.h"
#include "formats/vcd/vcd_writer.h"
#include "support/process_figures.h"
#include "support/timed_command.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;

struct Spread {
    double min, median, max;
};
Spread spread_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

std::string declarations(std::size_t signals) {
    std::string text = "$timescale 1 us $end\n$scope module bench $end\n";
    for (std::size_t p = 0; p < signals; ++p)
        text += "$var wire 1 v" + std::to_string(p) + " SIG" + std::to_string(p) + " $end\n";
    return text + "$upscope $end\n$enddefinitions $end\n";
}

// 8 signals, one change per timestamp, each signal in turn.
std::string narrow_dump() {
    std::string text = declarations(8);
    std::vector<int> level(8, 0);
    for (std::uint64_t t = 0; t < 2'000'000; ++t) {
        const std::size_t p = (t * 5 + t / 8) % 8;
        level[p] ^= 1;
        text += '#' + std::to_string(t * 10) + '\n';
        text += static_cast<char>('0' + level[p]);
        text += 'v' + std::to_string(p) + '\n';
    }
    return text;
}

// 512 signals, pin p toggling every 2^(p % 8 + 3) timestamps: some 8 changes per timestamp.
std::string wide_dump() {
    constexpr std::size_t kSignals = 512;
    std::string text = declarations(kSignals);
    for (std::uint64_t t = 0; t < 100'000; ++t) {
        text += '#' + std::to_string(t * 10) + '\n';
        for (std::size_t p = 0; p < kSignals; ++p) {
            const unsigned shift = static_cast<unsigned>(p % 8 + 3);
            if (t != 0 && t % (std::uint64_t{1} << shift) != 0) continue;
            text += ((t >> shift) & 1) ? '1' : '0';
            text += 'v' + std::to_string(p) + '\n';
        }
    }
    return text;
}

// What the program exports from a capture at 1 ms of 298 pins with levels and drives.
std::string own_export(std::uint64_t samples) {
    constexpr std::size_t kPins = 298;
    std::vector<qv::model::Pin> pins(kPins);
    for (std::size_t p = 0; p < kPins; ++p) {
        pins[p].id = "IO_L" + std::to_string(p) + "P_T1_MRCC_14";
        pins[p].name = pins[p].id;
        pins[p].direction = qv::model::PinDirection::Bidir;
        pins[p].visible = true;
    }
    std::vector<qv::model::HistorySample> rows(samples);
    for (std::uint64_t i = 0; i < samples; ++i) {
        auto& s = rows[i];
        s.levels.resize(kPins);
        s.drives.resize(kPins);
        for (std::size_t p = 0; p < kPins; ++p) {
            s.levels[p] = static_cast<std::uint8_t>((i >> (p % 16)) & 1);
            s.drives[p] = static_cast<std::uint8_t>(p % 3 == 0 ? 2 : (i >> (p % 16)) & 1);
        }
        s.index = i;
        s.time_us = i * 1000;
    }
    auto text = qv::formats::vcd::build_vcd_export(qv::formats::export_column_list(pins, rows), rows);
    return text ? std::move(*text) : std::string();
}

qv::bench::CommandTimes run_vcd2fst(const std::filesystem::path& vcd, const std::filesystem::path& dir) {
    qv::bench::TimedCommand command;
    command.argv = {"vcd2fst", vcd.string(), (dir / "bench.fst").string()};
    command.timeout = std::chrono::minutes(5);
    return qv::bench::time_command(command);
}

bool measure(const char* name, const std::string& text, int runs, const std::filesystem::path& dir) {
    const auto vcd = dir / (std::string(name) + ".vcd");
    std::ofstream(vcd, std::ios::binary) << text;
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
            samples = loaded->samples.size();
            signals = loaded->device.pins.size();
        }
        const auto times = run_vcd2fst(vcd, dir);
        if (times.wall_s > 0) tool.push_back(times.wall_s);
    }
    const Spread o = spread_of(ours), m = spread_of(peaks);
    std::printf("%-8s %zu signals x %zu timestamps, %.1f MiB\n", name, signals, samples,
                static_cast<double>(text.size()) / (1 << 20));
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
    bool ok = measure("narrow", narrow_dump(), runs, dir);
    ok = measure("wide", wide_dump(), runs, dir) && ok;
    ok = measure("export", own_export(export_samples), runs, dir) && ok;
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
