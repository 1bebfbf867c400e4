// Time and peak memory of the agents' waveform analysis on a long capture: 1,000,000
// samples x 256 pins (by default) through the edge report of 64 signals and a request of
// 64 timing checks of every kind. The timing request runs twice, deriving a signal's edges
// afresh each time a check walks them and keeping them for the request, and the two reports
// must be identical byte for byte.
//
//   analysis_bench [samples]

#include "analysis/edges_report.h"
#include "analysis/timing_report.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace qv;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPins = 256;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Finds the "VmHWM:" line that Linux keeps for the process and reads the number after those six
// characters. strtod skips the padding and stops at the kB unit, so dividing by 1024 gives MiB.
// Without such a line the answer is 0, which means "not known" and not "no memory".
double peak_rss_mib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0.0;
}
// Writing 5 to clear_refs makes Linux lower the recorded peak to what is resident now, not to
// zero. Each later peak therefore still includes whatever is alive at the reset, the capture above
// all. The temporary stream flushes when the statement ends, so the reset is done before the
// caller starts its clock.
void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Pin p toggles every (p % 61 + 1) samples, with a z sample now and then on every eighth pin;
// samples 50 us apart with a 7 us wobble.
std::vector<model::HistorySample> make_capture(std::uint64_t count) {
    std::vector<model::HistorySample> samples(count);
    std::uint64_t t = 0;
    for (std::uint64_t k = 0; k < count; ++k) {
        model::HistorySample& s = samples[k];
        s.index = k;
        s.time_us = t;
        // 7919 % 7 is 2, so the extra runs 0, 2, 4, 6, 1, 3, 5 and repeats: times start 0, 50,
        // 102, 156, 212. Steps average 53 us, which makes the default million samples span about
        // 53 s.
        t += 50 + (k * 7919) % 7;
        s.levels.resize(kPins);
        for (std::size_t p = 0; p < kPins; ++p) {
            // Pin 0 gets 1 and flips at every sample, pin 2 gets 3 and stays low for samples 0 to
            // 2 and high for 3 to 5. Pin 61 wraps back to 1.
            const std::uint64_t half = p % 61 + 1;
            s.levels[p] = static_cast<std::uint8_t>((k / half) % 2);
            // Must come after the toggle level, which it overwrites: pins 7, 15, 23 and so on read
            // z at samples 0, 997, 1994.
            if (p % 8 == 7 && k % 997 == 0) s.levels[p] = model::kLevelZ;
        }
    }
    return samples;
}

std::vector<analysis::TimingCheck> make_checks() {
    using namespace qv::analysis;
    std::vector<TimingCheck> checks;
    // Runs on the number of checks made, not on i. Each case adds exactly one, so i ends at 63 and
    // the five kinds come out at 13, 13, 13, 13 and 12.
    for (std::size_t i = 0; checks.size() < 64; ++i) {
        const std::string id = "c" + std::to_string(i);
        // Steps of 7 share no factor with 256, so within one check different k up to 255 give
        // different pins. For i = 2, k = 64 the pin is (26 + 448) % 256 = 218.
        const auto pin = [&](std::size_t k) { return SignalRef::pin((i * 13 + k * 7) % kPins); };
        const auto ref = [&](std::size_t k, EdgeKind kind, std::uint64_t n) {
            return EdgeRef{pin(k), kind, n, (i % 3 == 0) ? std::optional<std::uint64_t>(1'000'000 * (i % 40)) : std::nullopt};
        };
        switch (i % 5) {
            case 0: checks.push_back(DelayCheck{id, ref(0, EdgeKind::Rising, 1 + i % 50), ref(1, EdgeKind::Falling, 1), 50, 5000, "bench"}); break;
            case 1: {
                OrderCheck order{id, {}, std::nullopt};
                for (std::size_t k = 0; k < 8; ++k) order.sequence.push_back(ref(k, EdgeKind::Any, 1 + k));
                checks.push_back(order);
                break;
            }
            case 2: {
                // The 64 watched pins start at k = 1, which keeps the reference pin, k = 0, out of
                // them. Thirteen such checks name 832 signals among 256 pins, so pins recur
                // between checks, and that repetition is what the two reuse modes treat
                // differently.
                QuietBeforeCheck quiet{id, {}, ref(0, EdgeKind::Rising, 100), std::nullopt};
                for (std::size_t k = 1; k <= 64; ++k) quiet.signals.push_back(pin(k));
                checks.push_back(quiet);
                break;
            }
            case 3: checks.push_back(PulseWidthCheck{id, pin(0), i % 2 ? PulseLevel::High : PulseLevel::Low, 40, 3000, {}, {}, {}}); break;
            default: checks.push_back(PeriodCheck{id, pin(0), EdgeKind::Falling, 100, 6100, 1000, 40'000'000, {}}); break;
        }
    }
    return checks;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    std::vector<model::Pin> pins(kPins);
    for (std::size_t p = 0; p < kPins; ++p) pins[p].name = "P" + std::to_string(p);

    reset_peak_rss();
    auto start = Clock::now();
    const auto samples = make_capture(count);
    std::printf("analysis: %llu samples x %zu pins, built in %.2f s, peak %.0f MiB\n",
                static_cast<unsigned long long>(count), kPins, seconds_since(start), peak_rss_mib());

    analysis::EdgeQuery query;
    // Multiples of 4 up to pin 252, so none of the pins that carry z samples is asked for.
    for (std::size_t s = 0; s < 64; ++s) query.signals.push_back(analysis::SignalRef::pin(s * 4));
    query.limit = 10000;
    reset_peak_rss();
    start = Clock::now();
    auto edges = analysis::build_edges_report(pins, samples, "bench", query);
    if (!edges) {
        std::fprintf(stderr, "edge report refused: %s\n", edges.error().message().c_str());
        return 1;
    }
    std::printf("  edge report, 64 signals, limit 10000: %.3f s, %.1f MiB of JSON, peak %.0f MiB\n",
                seconds_since(start), edges->size() / 1048576.0, peak_rss_mib());

    const auto checks = make_checks();
    std::string reports[2];
    // The order must match names below, since both are indexed by m.
    const analysis::SignalEdgeSource::Reuse modes[] = {analysis::SignalEdgeSource::Reuse::DeriveEachTime,
                                                       analysis::SignalEdgeSource::Reuse::KeepForRequest};
    const char* const names[] = {"edges derived for every walk", "edges kept for the request"};
    for (int m = 0; m < 2; ++m) {
        reset_peak_rss();
        start = Clock::now();
        auto timing = analysis::run_timing_checks(pins, samples, "bench", checks, {}, modes[m]);
        if (!timing) {
            std::fprintf(stderr, "timing request refused: %s\n", timing.error().message().c_str());
            return 1;
        }
        std::printf("  64 timing checks, %s: %.3f s, peak %.0f MiB\n", names[m], seconds_since(start), peak_rss_mib());
        // Moved out only after the time and peak are printed. The first report stays in memory
        // during the second run and is part of that run's starting footprint.
        reports[m] = std::move(*timing);
    }
    // A difference also sets the exit status to 1, so a script can use the benchmark as a check.
    const bool same = reports[0] == reports[1];
    std::printf("  the two timing reports are %s (%zu bytes)\n", same ? "identical" : "DIFFERENT", reports[0].size());
    return same ? 0 : 1;
}
