// Save and load throughput of a native recording (default 1,000,000 samples x 64
// pins), next to gzip -6 and gzip -d on the same JSON payload in the same run, and
// the peak memory of the load.
//
//   recording_bench [samples] [work-folder]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/process.h"
#include "formats/waveform_loader.h"
#include "formats/qm/recording_writer.h"
#include "base/gzip_member.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Peak resident set of this process in MiB (VmHWM), and a way to restart it.
double peak_rss_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

double timed_tool(const std::vector<std::string>& args) {
    const auto start = Clock::now();
    qv::platform::SpawnOptions spawn;
    spawn.program = args[0];
    spawn.args.assign(args.begin() + 1, args.end());
    auto r = qv::platform::run_captured(spawn, {std::chrono::minutes(10)});
    if (!r.ok() || !r->status.success()) return -1.0;
    return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t samples = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    const std::filesystem::path dir =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "qv-recording-bench";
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
    input.tail.clear();
    input.tail.shrink_to_fit();

    // The same JSON payload, for the gzip reference runs.
    const auto payload = dir / "payload.json";
    {
        std::ifstream in(input.path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        auto json = qv::base::gunzip_member(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 8, bytes.size() - 8),
                                      UINT64_MAX);
        if (!json) return 1;
        std::ofstream(payload, std::ios::binary) << *json;
    }
    const double json_mib = static_cast<double>(std::filesystem::file_size(payload)) / (1 << 20);
    const double gzip_s = timed_tool({"gzip", "-6", "-k", "-f", payload.string()});
    const double gunzip_s = timed_tool({"gzip", "-d", "-k", "-f", (dir / "payload.json.gz").string()});

    reset_peak_rss();
    const double rss_before = peak_rss_mib();
    qv::formats::LoadProgress progress;
    start = Clock::now();
    auto loaded = qv::formats::load_recording_file(input.path, std::nullopt, progress);
    const double load_s = seconds_since(start);
    const double rss_peak = peak_rss_mib();
    if (!loaded) {
        std::fprintf(stderr, "load failed: %s\n", loaded.error().message().c_str());
        return 1;
    }

    const double file_mib = static_cast<double>(*saved) / (1 << 20);
    std::printf("samples x pins          %llu x %zu\n", static_cast<unsigned long long>(samples), kPins);
    std::printf("json payload            %.1f MiB, file %.1f MiB\n", json_mib, file_mib);
    std::printf("save                    %.2f s  (%.0f samples/s, %.1f MiB/s of JSON)\n", save_s, samples / save_s,
                json_mib / save_s);
    std::printf("load                    %.2f s  (%.0f samples/s, %.1f MiB/s of JSON)\n", load_s, samples / load_s,
                json_mib / load_s);
    if (gzip_s > 0 && gunzip_s > 0) {
        std::printf("gzip -6 / gzip -d       %.2f s / %.2f s\n", gzip_s, gunzip_s);
        std::printf("save / gzip -6 ratio    %.2f\n", save_s / gzip_s);
        std::printf("load / gzip -d ratio    %.2f\n", load_s / gunzip_s);
    } else {
        std::printf("gzip not available: no reference ratios\n");
    }
    std::printf("load peak memory        %.0f MiB (resident high-water mark; %.0f MiB before the load)\n", rss_peak,
                rss_before);
    std::filesystem::remove_all(dir);
    return 0;
}
