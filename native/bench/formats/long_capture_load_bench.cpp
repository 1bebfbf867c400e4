// Saving and loading back a long capture (default 10 minutes at 1 ms, 298 pins, levels and
// drives in every sample): each of several saves beside zlib at level 6 on one thread
// compressing the same text in memory, with the save's peak memory over its input (which must
// not grow with the capture's length); the file and the JSON it holds; then each of several
// loads, its time beside `pigz -p 1 -dc` on the same file and its peak memory over the heap
// before it, as min/median/max, beside what the loaded recording's samples own.
//
// With `references` 0 the reference runs are left out (an hour's text takes zlib a quarter of
// an hour on one thread). With `new-process` 1 each load also runs in a newly started process,
// as the program meets File > Load after its start (the same core function, the store kept until
// the process ends), timed from the spawn to the exit beside `pigz -p 1 -dc` on the same file.
//
//   long_capture_load_bench [minutes] [pins] [runs] [work-folder] [references] [new-process]
//   long_capture_load_bench --load <file>     (the new process's part: loads the file, exits 0)

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gzip_member.h"
#include "capture/waveform.h"
#include "formats/qm/recording_writer.h"
#include "formats/waveform_loader.h"
#include "support/process_figures.h"
#include "support/recording_references.h"
#include "support/spread.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;

double store_mib(const qv::model::LoadedWaveform& loaded) {
    std::size_t bytes = loaded.samples.capacity() * sizeof(qv::model::HistorySample);
    for (const auto& s : loaded.samples) bytes += s.levels.capacity() + s.drives.capacity();
    return static_cast<double>(bytes) / (1 << 20);
}

// Decoded bytes of the file's gzip member, counted by inflating it once.
std::uint64_t json_bytes(const std::filesystem::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 8, SEEK_SET);  // past the magic
    qv::base::GzipMemberReader gz(
        [f](std::span<std::uint8_t> buf) -> qv::Result<std::size_t, std::string> {
            return std::fread(buf.data(), 1, buf.size(), f);
        },
        UINT64_MAX, 1 << 20);
    std::vector<std::uint8_t> chunk(1 << 20);
    std::uint64_t total = 0;
    for (;;) {
        auto got = gz.read(chunk);
        if (!got || *got == 0) break;
        total += *got;
    }
    std::fclose(f);
    return total;
}

using qv::bench::Spread;
using qv::bench::spread_of;

// The new process's part: the load as File > Load runs it (the file read on a worker, then the
// recording taken into the capture store), then an exit that, like the program's window, has not
// freed the store. The times of the two steps go to standard error.
int load_in_this_process(const std::filesystem::path& path) {
    const auto start = Clock::now();
    qv::formats::LoadProgress progress;
    auto loaded = qv::formats::load_recording_file(path, std::nullopt, progress);
    if (!loaded || loaded->samples.empty()) {
        std::fprintf(stderr, "load failed: %s\n", loaded ? "no samples" : loaded.error().message().c_str());
        return 1;
    }
    const double read_s = seconds_since(start);
    static qv::capture::Waveform shown;  // outlives the exit below untouched, as the window's does
    const std::vector<std::size_t> pins(loaded->signal_pins.begin(), loaded->signal_pins.end());
    shown.load_recording(std::move(loaded->samples), pins, std::move(loaded->segments), loaded->markers_us);
    std::fprintf(stderr, "read %.2f s, into the store %.2f s\n", read_s, seconds_since(start) - read_s);
    std::fflush(stderr);
    ::_exit(0);
}

double load_in_new_process(const char* self, const std::filesystem::path& path) {
    qv::bench::TimedCommand command;
    command.argv = {self, "--load", path.string()};
    command.timeout = std::chrono::minutes(20);
    return qv::bench::time_command(command).wall_s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--load") return load_in_this_process(argv[2]);
    const std::uint64_t minutes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10;
    const std::size_t pin_count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 298;
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
    const bool references = argc > 5 ? std::atoi(argv[5]) != 0 : true;
    const bool new_process = argc > 6 && std::atoi(argv[6]) != 0;
    const std::filesystem::path dir =
        argc > 4 ? std::filesystem::path(argv[4]) : std::filesystem::temp_directory_path() / "qv-long-capture-bench";
    std::filesystem::create_directories(dir);
    const std::uint64_t samples = minutes * 60'000;

    qv::formats::qm::RecordingWriteInput input;
    input.path = dir / "capture.qm";
    input.device.id = "bench";
    input.device.name = "Bench device";
    for (std::size_t p = 0; p < pin_count; ++p) {
        qv::model::Pin pin;
        pin.id = "IO_L" + std::to_string(p) + "P_T1_MRCC_14";
        pin.name = pin.id;
        pin.number = "A" + std::to_string(p);
        pin.port = pin.name;
        pin.direction = qv::model::PinDirection::Bidir;
        pin.display_order = static_cast<std::uint32_t>(p);
        input.device.pins.push_back(pin);
    }
    input.tail.reserve(samples);
    for (std::uint64_t i = 0; i < samples; ++i) {
        qv::model::HistorySample s;
        s.levels.resize(pin_count);
        s.drives.resize(pin_count);
        for (std::size_t p = 0; p < pin_count; ++p) {
            s.levels[p] = static_cast<std::uint8_t>((i >> (p % 16)) & 1);
            s.drives[p] = static_cast<std::uint8_t>(p % 3 == 0 ? 2 : (i >> (p % 16)) & 1);
        }
        s.index = i;
        s.time_us = i * 1000;
        input.tail.push_back(std::move(s));
    }
    input.sample_count = samples;
    input.source = "generated-test";
    input.segments.push_back({0, (samples - 1) * 1000, std::nullopt});

    std::vector<double> saves, deflates, save_peaks;
    qv::Result<std::uint64_t, qv::formats::SaveError> saved = std::uint64_t{0};
    auto start = Clock::now();
    for (int r = 0; r < runs; ++r) {
        ::malloc_trim(0);
        qv::bench::reset_peak_rss();
        const double rss_before = qv::bench::status_mib("VmRSS:");
        start = Clock::now();
        saved = qv::formats::qm::write_recording(input, {});
        saves.push_back(seconds_since(start));
        save_peaks.push_back(qv::bench::status_mib("VmHWM:") - rss_before);
        if (!saved) {
            std::fprintf(stderr, "save failed: %s\n", saved.error().message().c_str());
            return 1;
        }
        deflates.push_back(references ? qv::bench::zlib6_one_thread(input.path).seconds : -1.0);
        std::printf("save %d                  %.2f s, peak %.0f MiB over its input; zlib -6 one thread %.2f s\n", r + 1,
                    saves.back(), save_peaks.back(), deflates.back());
        std::fflush(stdout);
    }
    const double save_s = spread_of(saves).median;
    input.tail.clear();
    input.tail.shrink_to_fit();
    const double json_gib = static_cast<double>(json_bytes(input.path)) / (1 << 30);

    std::vector<double> times, peaks, pigz, fresh, fresh_pigz;
    double store = 0.0;
    for (int r = 0; r < runs; ++r) {
        ::malloc_trim(0);
        qv::bench::reset_peak_rss();
        const double rss_before = qv::bench::status_mib("VmRSS:");
        qv::formats::LoadProgress progress;
        start = Clock::now();
        auto loaded = qv::formats::load_recording_file(input.path, std::nullopt, progress);
        const double load_s = seconds_since(start);
        const double peak = qv::bench::status_mib("VmHWM:") - rss_before;
        if (!loaded) {
            std::fprintf(stderr, "load failed after %.1f s: %s\n", load_s, loaded.error().message().c_str());
            return 1;
        }
        store = store_mib(*loaded);
        times.push_back(load_s);
        peaks.push_back(peak);
        *loaded = qv::model::LoadedWaveform{};  // freed before the reference runs
        pigz.push_back(references ? qv::bench::time_member_command(input.path, "pigz -p 1 -dc") : -1.0);
        std::printf("load %d                  %.2f s, peak %.0f MiB; pigz -p 1 -dc %.2f s\n", r + 1, load_s, peak, pigz.back());
        std::fflush(stdout);
        if (new_process) {
            fresh.push_back(load_in_new_process(argv[0], input.path));
            fresh_pigz.push_back(qv::bench::time_member_command(input.path, "pigz -p 1 -dc"));
            std::printf("load %d, new process     %.2f s; pigz -p 1 -dc %.2f s\n", r + 1, fresh.back(), fresh_pigz.back());
            std::fflush(stdout);
        }
    }
    const Spread t = spread_of(times), m = spread_of(peaks);
    std::printf("capture                 %llu min at 1 ms, %zu pins: %llu samples with levels and drives\n",
                static_cast<unsigned long long>(minutes), pin_count, static_cast<unsigned long long>(samples));
    std::printf("saved                   %.1f MiB file in %.1f s (median), holding %.2f GiB of JSON\n",
                static_cast<double>(*saved) / (1 << 20), save_s, json_gib);
    const Spread sv = spread_of(saves), zl = spread_of(deflates), pz = spread_of(pigz);
    std::printf("save time               min %.2f  median %.2f  max %.2f s\n", sv.min, sv.median, sv.max);
    const Spread sp = spread_of(save_peaks);
    std::printf("save peak memory        min %.0f  median %.0f  max %.0f MiB over its input  (flat in length: the blocks\n"
                "                        in flight hold at most 128 MiB of text)\n",
                sp.min, sp.median, sp.max);
    std::printf("zlib -6 one thread      min %.2f  median %.2f  max %.2f s  (in memory, same text)\n", zl.min, zl.median, zl.max);
    if (zl.min > 0) std::printf("save / zlib -6 (medians)    %.2f  (target at most 0.5)\n", sv.median / zl.median);
    std::printf("load time               min %.2f  median %.2f  max %.2f s  (%d runs)\n", t.min, t.median, t.max, runs);
    if (pz.min > 0) {
        std::printf("pigz -p 1 -dc           min %.2f  median %.2f  max %.2f s\n", pz.min, pz.median, pz.max);
        std::printf("load / pigz -p 1 (medians)  %.2f  (target at most 1)\n", t.median / pz.median);
    }
    if (new_process) {
        const Spread f = spread_of(fresh), fp = spread_of(fresh_pigz);
        std::printf("load in a new process   min %.2f  median %.2f  max %.2f s  (spawn to exit)\n", f.min, f.median, f.max);
        std::printf("pigz -p 1 -dc beside it min %.2f  median %.2f  max %.2f s\n", fp.min, fp.median, fp.max);
        std::printf("new process / pigz -p 1 (medians)  %.2f  (target at most 1)\n", f.median / fp.median);
    }
    std::printf("load peak memory        min %.0f  median %.0f  max %.0f MiB\n", m.min, m.median, m.max);
    std::printf("loaded store            %.0f MiB  (median peak / store %.2f)\n", store, m.median / store);
    std::filesystem::remove_all(dir);
    return 0;
}
