// `quellmar-vorn-convert` beside GTKWave's converters on the same files, and the main window's
// VCD import beside `vcd2fst`, on three shapes: a narrow VCD (8 signals, 2,000,000 changes, one
// per timestamp), a wide one (512 signals, 100,000 timestamps, some 8 changes each) and the
// program's own saves of a capture at 1 ms (298 pins with levels and drives; 10 minutes by
// default): its VCD export, and its recording for the way back.
//
// Each run, in turn: VCD to .qm through the command line, then `vcd2fst` on the same VCD; .qm to
// VCD through the command line, then `fst2vcd` on that FST; the import through the window's load
// function. Printed as min/median/max wall seconds, the ratio of the medians (target at most 1),
// and the peak memory of each (the command line's from /usr/bin/time, the import's over what
// this process held before it). A refusal is printed in place of its figures. Last, the floor
// the .qm document sets: its text through zlib alone, split over four cores at no cost.
//
//   convert_peers_bench [runs] [capture-minutes] [work-folder]

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/waveform_loader.h"
#include "platform/process.h"
#include "support/process_figures.h"
#include "support/recording_references.h"
#include "support/spread.h"
#include "support/timed_command.h"
#include "support/waveform_shapes.h"

namespace {

namespace fs = std::filesystem;
using qv::bench::Spread;
using qv::bench::spread_of;

struct Shape {
    std::string name;
    fs::path vcd;
    // The .qm the way back starts from; empty: the command line's own from the VCD.
    fs::path qm;
};

struct Figures {
    std::vector<double> wall, peak;
    std::string refusal;  // why a run did not finish; no figures then
};

// The command `argv` timed into `figures`; a failed run is run again to say why.
void time_into(Figures& figures, const std::vector<std::string>& argv, const fs::path& dir) {
    if (!figures.refusal.empty()) return;
    qv::bench::TimedCommand command;
    command.argv = argv;
    command.timeout = std::chrono::minutes(20);
    command.usage_file = dir / "usage.txt";
    const auto times = qv::bench::time_command(command);
    if (times.wall_s >= 0) {
        figures.wall.push_back(times.wall_s);
        figures.peak.push_back(times.peak_mib);
        return;
    }
    qv::platform::SpawnOptions again;
    again.program = argv.front();
    again.args.assign(argv.begin() + 1, argv.end());
    auto ran = qv::platform::run_captured(again, {std::chrono::minutes(20)});
    figures.refusal = !ran ? ran.error().message() : ran->stderr_text.empty() ? "failed without a message" : ran->stderr_text;
    while (figures.refusal.ends_with('\n')) figures.refusal.pop_back();
}

// A new target each run: the converter never overwrites one.
fs::path fresh(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
    return path;
}

void print_row(const char* label, const Figures& f) {
    if (!f.refusal.empty()) {
        std::printf("  %-22s %s\n", label, f.refusal.c_str());
        return;
    }
    const Spread t = spread_of(f.wall), m = spread_of(f.peak);
    std::printf("  %-22s min %7.3f  median %7.3f  max %7.3f s, peak median %6.0f MiB\n", label, t.min, t.median, t.max, m.median);
}

void print_ratio(const char* label, const Figures& ours, const Figures& theirs) {
    if (!ours.refusal.empty() || !theirs.refusal.empty()) return;
    std::printf("  %-40s %.2f  (target at most 1)\n", label, spread_of(ours.wall).median / spread_of(theirs.wall).median);
}

// The least a .qm conversion must do whatever its design: the document's text goes through
// inflate on the way from a .qm (the one the way back starts from) and through deflate on the way
// to one (the text the command line wrote, at zlib's fastest level). Measured with zlib on one
// thread and divided by the four cores the targets are set on, as if split at no cost; reading
// and writing the text itself come on top.
void print_floor(const fs::path& source_qm, const fs::path& written_qm, const Figures& from_fst, const Figures& to_fst) {
    constexpr double kCores = 4.0;
    constexpr int kFastestLevel = 1;
    const auto from = qv::bench::zlib_member_floor(source_qm, std::nullopt);
    const auto to = qv::bench::zlib_member_floor(written_qm, kFastestLevel);
    if (from.inflate_seconds < 0 || to.deflate_seconds < 0) {
        std::printf("  format floor: a .qm could not be read\n");
        return;
    }
    std::printf("  format floor: zlib on one thread inflates the %.1f MiB of text of %s in %.3f s and deflates the %.1f "
                "MiB of %s (level %d) in %.3f s\n",
                static_cast<double>(from.text_bytes) / (1 << 20), source_qm.filename().c_str(), from.inflate_seconds,
                static_cast<double>(to.text_bytes) / (1 << 20), written_qm.filename().c_str(), kFastestLevel,
                to.deflate_seconds);
    if (!from_fst.refusal.empty() || !to_fst.refusal.empty()) return;
    std::printf("    over %.0f cores at no cost: inflate alone %.3f s = %.2f x fst2vcd, deflate alone %.3f s = %.2f x vcd2fst\n",
                kCores, from.inflate_seconds / kCores, from.inflate_seconds / kCores / spread_of(from_fst.wall).median,
                to.deflate_seconds / kCores, to.deflate_seconds / kCores / spread_of(to_fst.wall).median);
}

void measure(const Shape& shape, int runs, const fs::path& dir) {
    const std::string tool = QV_CONVERT_TOOL_PATH;
    const fs::path qm = shape.qm.empty() ? dir / (shape.name + ".qm") : shape.qm;
    const fs::path fst = dir / (shape.name + ".fst");
    Figures to_qm, to_fst, from_qm, from_fst, import;
    for (int r = 0; r < runs; ++r) {
        time_into(to_qm, {tool, shape.vcd.string(), fresh(dir / "out.qm").string()}, dir);
        time_into(to_fst, {"vcd2fst", shape.vcd.string(), fresh(fst).string()}, dir);
        if (shape.qm.empty() && r == 0 && to_qm.refusal.empty()) fs::rename(dir / "out.qm", qm);
        if (!fs::exists(qm)) from_qm.refusal = "no .qm to start from";
        time_into(from_qm, {tool, qm.string(), fresh(dir / "out.vcd").string()}, dir);
        time_into(from_fst, {"fst2vcd", "-o", fresh(dir / "out-fst.vcd").string(), fst.string()}, dir);

        if (!import.refusal.empty()) continue;
        ::malloc_trim(0);
        qv::bench::reset_peak_rss();
        const double rss_before = qv::bench::status_mib("VmRSS:");
        qv::formats::LoadProgress progress;
        const auto start = qv::bench::Clock::now();
        auto loaded = qv::formats::load_recording_file(shape.vcd, std::nullopt, progress);
        import.wall.push_back(qv::bench::seconds_since(start));
        import.peak.push_back(qv::bench::status_mib("VmHWM:") - rss_before);
        if (!loaded) import.refusal = loaded.error().message();
    }
    std::printf("%s: %s %.1f MiB", shape.name.c_str(), shape.vcd.filename().c_str(),
                static_cast<double>(fs::file_size(shape.vcd)) / (1 << 20));
    if (fs::exists(qm)) std::printf(", %s %.1f MiB", qm.filename().c_str(), static_cast<double>(fs::file_size(qm)) / (1 << 20));
    std::printf("\n");
    print_row("command VCD to .qm", to_qm);
    print_row("vcd2fst", to_fst);
    print_row("command .qm to VCD", from_qm);
    print_row("fst2vcd", from_fst);
    print_row("window import", import);
    print_ratio("command VCD to .qm / vcd2fst (medians)", to_qm, to_fst);
    print_ratio("command .qm to VCD / fst2vcd (medians)", from_qm, from_fst);
    print_ratio("window import / vcd2fst (medians)", import, to_fst);
    // The command line's last .qm; with one run, the first one, kept as the way back's source.
    const fs::path written = fs::exists(dir / "out.qm") || !shape.qm.empty() ? dir / "out.qm" : qm;
    if (fs::exists(qm) && fs::exists(written)) print_floor(qm, written, from_fst, to_fst);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
    const std::uint64_t minutes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10;
    const fs::path dir = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path() / "qv-convert-peers-bench";
    fs::remove_all(dir);
    fs::create_directories(dir);

    std::vector<Shape> shapes = {{"narrow", dir / "narrow.vcd", {}}, {"wide", dir / "wide.vcd", {}},
                                 {"capture", dir / "capture.vcd", dir / "capture.qm"}};
    bool ok = qv::bench::write_narrow_vcd(shapes[0].vcd, 2'000'000) && qv::bench::write_wide_vcd(shapes[1].vcd);
    {
        auto capture = qv::bench::generate_capture(minutes * 60'000);
        std::string failed = qv::bench::export_capture_vcd(capture, shapes[2].vcd);
        if (failed.empty()) failed = qv::bench::save_capture_recording(std::move(capture), shapes[2].qm);
        if (!failed.empty()) std::fprintf(stderr, "capture: %s\n", failed.c_str());
        ok = ok && failed.empty();
    }
    ::malloc_trim(0);
    std::printf("capture: %llu min at 1 ms, 298 pins with levels and drives\n", static_cast<unsigned long long>(minutes));
    if (ok)
        for (const auto& shape : shapes) measure(shape, runs, dir);
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
