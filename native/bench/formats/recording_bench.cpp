// Save and load throughput of a native recording (default 1,000,000 samples x 64
// pins), each as a ratio of throughputs (MiB of JSON per second) against references run on
// the same payload in the same run: gzip -6 for the save; for the load, zlib inflating the
// file from memory into one reused buffer (as the load inflates it, and as `gzip -dc` does)
// and `gzip -dc` to /dev/null. Then the peak memory of the load next to what the loaded
// recording holds, both counted from a heap trimmed of what the generated input left behind.
// Last, `runs` saves and loads (default 3) as min/median/max beside zlib at level 6 on one
// thread compressing the same text in memory, and `pigz -p 1 -dc` inflating the same file.
//
//   recording_bench [samples] [work-folder] [runs]

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "formats/waveform_loader.h"
#include "formats/qm/recording_writer.h"
#include "base/gzip_member.h"
#include "support/process_figures.h"
#include "support/recording_references.h"
#include "support/spread.h"
#include "support/timed_command.h"

namespace {

using qv::bench::Clock;
using qv::bench::seconds_since;

// Peak resident set of this process in MiB (VmHWM) and the current one.
double peak_rss_mib() { return qv::bench::status_mib("VmHWM:"); }
double rss_mib() { return qv::bench::status_mib("VmRSS:"); }

// Bytes the loaded samples own: the sample records and their rows, as allocated.
double store_mib(const qv::model::LoadedWaveform& loaded) {
    std::size_t bytes = loaded.samples.capacity() * sizeof(qv::model::HistorySample);
    for (const auto& s : loaded.samples) bytes += s.levels.capacity() + s.drives.capacity();
    return static_cast<double>(bytes) / (1 << 20);
}

// The tool's wall time, negative when it is absent or failed.
double timed_tool(std::vector<std::string> argv) {
    qv::bench::TimedCommand command;
    command.argv = std::move(argv);
    command.timeout = std::chrono::minutes(10);
    return qv::bench::time_command(command).wall_s;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t samples = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    const std::filesystem::path dir =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "qv-recording-bench";
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 3);
    std::filesystem::create_directories(dir);
    constexpr std::size_t kPins = 64;

    qv::formats::qm::RecordingWriteInput input;
    input.path = dir / "bench.qm";
    input.device.id = "bench";
    input.device.name = "Bench device";
    for (std::size_t p = 0; p < kPins; ++p) {
        qv::model::Pin pin;
        pin.id = "P" + std::to_string(p);
        pin.name = "SIG" + std::to_string(p);
        pin.number = pin.id;
        pin.port = pin.name;
        pin.direction = qv::model::PinDirection::Input;
        pin.display_order = static_cast<std::uint32_t>(p);
        input.device.pins.push_back(pin);
    }
    input.tail.reserve(samples);
    for (std::uint64_t i = 0; i < samples; ++i) {
        qv::model::HistorySample s;
        s.levels.resize(kPins);
        for (std::size_t p = 0; p < kPins; ++p) s.levels[p] = static_cast<std::uint8_t>((i >> (p % 16)) & 1);
        s.index = i;
        s.time_us = i * 1000;
        input.tail.push_back(std::move(s));
    }
    input.sample_count = samples;
    input.source = "generated-test";

    auto start = Clock::now();
    auto saved = qv::formats::qm::write_recording(input, {});
    const double save_s = seconds_since(start);
    if (!saved) {
        std::fprintf(stderr, "save failed: %s\n", saved.error().message().c_str());
        return 1;
    }
    // Repeated saves, and the one-thread reference on the same text, taking turns.
    std::vector<double> saves{save_s}, deflates;
    for (int r = 0; r < runs; ++r) {
        if (r > 0) {
            start = Clock::now();
            if (!qv::formats::qm::write_recording(input, {})) return 1;
            saves.push_back(seconds_since(start));
        }
        deflates.push_back(qv::bench::zlib6_one_thread(input.path).seconds);
    }
    input.tail.clear();
    input.tail.shrink_to_fit();

    // The same JSON payload, for the reference runs; zlib inflating the file in memory is the
    // first. It inflates into one reused 64 KiB buffer: growing a string of the whole payload
    // would time page faults and copies, not zlib.
    const auto payload = dir / "payload.json";
    double zlib_s = 0.0;
    {
        std::ifstream in(input.path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        const auto inflate_all = [&bytes](const std::function<void(const char*, std::size_t)>& sink) {
            std::size_t at = 8;  // past the magic
            qv::base::GzipMemberReader gz(
                [&](std::span<std::uint8_t> buf) -> qv::Result<std::size_t, std::string> {
                    const std::size_t n = std::min(buf.size(), bytes.size() - at);
                    std::memcpy(buf.data(), bytes.data() + at, n);
                    at += n;
                    return n;
                },
                UINT64_MAX, 32768);
            std::vector<std::uint8_t> chunk(64 * 1024);
            for (;;) {
                auto got = gz.read(chunk);
                if (!got) return false;
                if (*got == 0) return true;
                sink(reinterpret_cast<const char*>(chunk.data()), *got);
            }
        };
        std::size_t inflated = 0;
        start = Clock::now();
        const bool read = inflate_all([&inflated](const char*, std::size_t n) { inflated += n; });
        zlib_s = seconds_since(start);
        if (!read || inflated == 0) return 1;
        std::ofstream out(payload, std::ios::binary);
        inflate_all([&out](const char* data, std::size_t n) { out.write(data, static_cast<std::streamsize>(n)); });
    }
    const double json_mib = static_cast<double>(std::filesystem::file_size(payload)) / (1 << 20);
    const double gzip_s = timed_tool({"gzip", "-6", "-k", "-f", payload.string()});
    const std::string gz = (dir / "payload.json.gz").string();
    const double gunzip_s = gzip_s > 0 ? timed_tool({"sh", "-c", "gzip -dc '" + gz + "' > /dev/null"}) : -1.0;

    // Freed input rows stay with malloc unless trimmed; the load would reuse them and look small.
    ::malloc_trim(0);
    qv::bench::reset_peak_rss();
    const double rss_before = rss_mib();
    qv::formats::LoadProgress progress;
    start = Clock::now();
    const double cpu_start = qv::bench::process_cpu_seconds();
    auto loaded = qv::formats::load_recording_file(input.path, std::nullopt, progress);
    const double load_s = seconds_since(start);
    const double load_cpu_s = qv::bench::process_cpu_seconds() - cpu_start;
    const double rss_peak = peak_rss_mib();
    const double rss_held = rss_mib();
    if (!loaded) {
        std::fprintf(stderr, "load failed: %s\n", loaded.error().message().c_str());
        return 1;
    }

    const double file_mib = static_cast<double>(*saved) / (1 << 20);
    const auto rate = [json_mib](double s) { return json_mib / s; };
    std::printf("samples x pins          %llu x %zu\n", static_cast<unsigned long long>(samples), kPins);
    std::printf("json payload            %.1f MiB, file %.1f MiB\n", json_mib, file_mib);
    std::printf("save                    %.2f s  (%.0f samples/s, %.1f MiB/s of JSON)\n", save_s, samples / save_s,
                rate(save_s));
    std::printf("load                    %.2f s  (%.0f samples/s, %.1f MiB/s of JSON), %.2f s of CPU\n", load_s,
                samples / load_s, rate(load_s), load_cpu_s);
    std::printf("zlib inflate in memory  %.2f s  (%.1f MiB/s of JSON)\n", zlib_s, rate(zlib_s));
    std::printf("load / zlib throughput  %.2f\n", rate(load_s) / rate(zlib_s));
    if (gzip_s > 0 && gunzip_s > 0) {
        std::printf("gzip -6                 %.2f s  (%.1f MiB/s of JSON)\n", gzip_s, rate(gzip_s));
        std::printf("gzip -dc > /dev/null    %.2f s  (%.1f MiB/s of JSON)\n", gunzip_s, rate(gunzip_s));
        std::printf("save / gzip -6 throughput   %.2f\n", rate(save_s) / rate(gzip_s));
        std::printf("load / gzip -dc throughput  %.2f  (the load takes %.2fx the time of gzip -dc)\n",
                    rate(load_s) / rate(gunzip_s), load_s / gunzip_s);
    } else {
        std::printf("gzip not available: no gzip reference\n");
    }
    const double held = rss_held - rss_before;
    std::printf("load memory             peak %.0f MiB over the %.0f MiB before; the loaded recording holds %.0f MiB "
                "(peak / held %.2f); its samples own %.0f MiB\n",
                rss_peak - rss_before, rss_before, held, held > 0 ? (rss_peak - rss_before) / held : 0.0,
                store_mib(*loaded));
    *loaded = qv::model::LoadedWaveform{};  // the repeated loads start from the same heap

    std::vector<double> loads, pigz;
    for (int r = 0; r < runs; ++r) {
        start = Clock::now();
        auto again = qv::formats::load_recording_file(input.path, std::nullopt, progress);
        loads.push_back(seconds_since(start));
        if (!again) return 1;
        pigz.push_back(qv::bench::time_member_command(input.path, "pigz -p 1 -dc"));
    }
    const auto sv = qv::bench::spread_of(saves), zl = qv::bench::spread_of(deflates);
    const auto ld = qv::bench::spread_of(loads), pz = qv::bench::spread_of(pigz);
    std::printf("save x%d                 min %.2f  median %.2f  max %.2f s\n", runs, sv.min, sv.median, sv.max);
    std::printf("zlib -6 one thread      min %.2f  median %.2f  max %.2f s  (in memory, same text)\n", zl.min, zl.median, zl.max);
    std::printf("save / zlib -6 (medians)    %.2f  (target at most 0.5)\n", sv.median / zl.median);
    std::printf("load x%d                 min %.2f  median %.2f  max %.2f s\n", runs, ld.min, ld.median, ld.max);
    if (pz.min > 0) {
        std::printf("pigz -p 1 -dc           min %.2f  median %.2f  max %.2f s\n", pz.min, pz.median, pz.max);
        std::printf("load / pigz -p 1 (medians)  %.2f  (target at most 1)\n", ld.median / pz.median);
    } else {
        std::printf("pigz not available: no pigz reference\n");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
