// Scans per second of the FTDI scan worker at a 30 MHz TCK against the simulated driver, which
// makes each read wait for the time the shifted clocks would take on the wire, next to the
// physical bound of TCK / clocks per scan. Also the rate with pacing off, which is the worker's
// own cost per scan.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "backends/ftdi_mpsse/backend.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"
#include "backends/ftdi_mpsse/mpsse_link.h"
#include "backends/scan_session.h"
#include "platform/temp_dir.h"

namespace fs = std::filesystem;
using namespace qv;

namespace {

constexpr std::uint32_t kRequestedTckHz = 30'000'000;
constexpr std::uint32_t kIrLength = 10;
constexpr std::uint32_t kDrLength = 1485;  // the Cyclone V 5CSEMA5 boundary register
constexpr std::uint64_t kSampleOpcode = 0x005;

struct Run {
    double scans_per_second = 0;
    // The rate the link setup returned, which may differ from the one requested; the physical
    // bound is worked out from this one.
    std::uint32_t tck_hz = 0;
    std::uint64_t scans = 0;
};

// Writes a copy of the shipped scenario with pacing on or off. The copy lives in another
// directory, so the relative BSDL paths are first resolved against the scenario directory; left as
// they were, they would no longer lead there from the new place. The output stream is a temporary
// and closes at the end of its statement, so the file is complete before a measurement names it.
bool write_scenario(const fs::path& path, bool paced) {
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(fs::path(QV_SIM_SCENARIOS_DIR) / "ft2232h_single_tap.json"));
    for (auto& [name, chain] : doc["chains"].items())
        for (auto& device : chain["devices"])
            if (device.contains("bsdl"))
                device["bsdl"] = fs::weakly_canonical(fs::path(QV_SIM_SCENARIOS_DIR) / device["bsdl"].get<std::string>())
                                     .string();
    doc["pace_to_tck"] = paced;
    doc["time_scale"] = 1.0;
    std::ofstream(path) << doc.dump(1);
    return true;
}

// Goes through the whole path once: list the devices, open the first, set up the link, start a
// capture and drain its batches for the given span. A step that fails gives no result, and main
// then reports that the capture did not run.
std::optional<Run> measure(const backends::ftdi_mpsse::D2xxApi& api, const fs::path& scenario, std::chrono::milliseconds span) {
    // Set before the first driver call of this measurement. The last argument, 1, replaces the
    // path left by the previous measurement; with 0 the second run would keep the paced scenario.
    setenv("QV_SIM_SCENARIO", scenario.c_str(), 1);
    auto list = backends::ftdi_mpsse::read_d2xx_device_list(api);
    if (!list || list->empty()) return std::nullopt;
    backends::ftdi_mpsse::FtHandle handle = nullptr;
    if (api.open(0, &handle) != backends::ftdi_mpsse::kFtOk) return std::nullopt;
    auto tck = backends::ftdi_mpsse::configure_mpsse_link(api, handle, kRequestedTckHz);
    if (!tck) return std::nullopt;
    backends::LinkPtr link = std::make_unique<backends::ftdi_mpsse::FtdiBackend>(
        backends::AdapterDescriptor{"bench", std::nullopt, 0x0403, 0x6010, 0, 0, backends::AdapterKind::FtdiMpsse},
        backends::ftdi_mpsse::FtdiConnection(api, handle, *tck));

    backends::ScanSetup setup;
    setup.ir_length = kIrLength;
    // Low byte first: the 10-bit opcode 0x005 becomes 0x05, 0x00.
    setup.ir_bytes = {static_cast<std::uint8_t>(kSampleOpcode & 0xFF), static_cast<std::uint8_t>(kSampleOpcode >> 8)};
    setup.dr_length = kDrLength;
    // Rounds up to whole bytes: (1485 + 7) / 8 = 186 bytes, or 1488 bits, of which the last three
    // lie beyond the register.
    setup.dr_fill.assign((kDrLength + 7) / 8, 0);
    setup.scans_per_batch = 256;
    setup.raw_buffer = 32768;
    auto session = backends::start_capture(std::move(link), setup, nullptr);
    if (!session) return std::nullopt;

    // Let the first batch (with the instruction load) pass, then count from the next one.
    const auto deadline = std::chrono::steady_clock::now() + span;
    std::optional<backends::ScanStats> first;
    backends::ScanStats last;
    while (std::chrono::steady_clock::now() < deadline) {
        auto got = session->batches.try_recv();
        // An empty channel is normal while a batch is being shifted. The short sleep keeps this
        // loop from spinning and taking processor time from the worker being measured.
        if (!got.has_value()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        if (!first) first = got->stats;
        last = got->stats;
    }
    const backends::ScanSessionStop stopped = session->stop();
    // Judged after the stop, so a capture that ended in an error gives no figure even if batches
    // had arrived, and neither does one that delivered nothing.
    if (!stopped.result || !first) return std::nullopt;
    // The rate and count come from the statistics in the last batch received, not from dividing by
    // the span here.
    return Run{last.scans_per_second, *tck, last.received};
}

}  // namespace

int main() {
    auto api = backends::ftdi_mpsse::load_d2xx_library(QV_SIM_D2XX_LIBRARY);
    if (!api) {
        std::fprintf(stderr, "cannot load the simulated driver: %s\n", backends::ftdi_mpsse::ftdi_driver_error_text(api.error()).c_str());
        return 1;
    }
    auto base = platform::private_temp_dir();
    if (!base) return 1;
    const fs::path paced = *base / "bench-paced.json";
    const fs::path free_running = *base / "bench-free.json";
    write_scenario(paced, true);
    write_scenario(free_running, false);

    // The two runs follow one another, never side by side, because the scenario path is one
    // environment variable for the whole process and they would compete for the processor.
    const auto with_pacing = measure(*api, paced, std::chrono::seconds(3));
    const auto without_pacing = measure(*api, free_running, std::chrono::seconds(2));
    // Both copies are removed before the results are looked at, so a failed measurement leaves
    // none behind.
    fs::remove(paced);
    fs::remove(free_running);
    if (!with_pacing || !without_pacing) {
        std::fprintf(stderr, "the simulated capture did not run\n");
        return 1;
    }
    // Per scan: 3 TMS clocks to Shift-DR, the register, 2 TMS clocks back to Run-Test/Idle.
    const double clocks_per_scan = kDrLength + 5;
    // Uses the TCK that was set: at exactly 30 MHz it is 30,000,000 / 1490, about 20,134 scans/s.
    const double bound = with_pacing->tck_hz / clocks_per_scan;
    std::printf("FTDI scan worker, %u-bit boundary register, 256 scans per batch\n", kDrLength);
    std::printf("  TCK requested %.3f MHz, set %.3f MHz\n", kRequestedTckHz / 1e6, with_pacing->tck_hz / 1e6);
    std::printf("  physical bound (TCK / %.0f clocks per scan): %.0f scans/s\n", clocks_per_scan, bound);
    std::printf("  paced to TCK: %.0f scans/s over %llu scans = %.1f%% of the bound\n", with_pacing->scans_per_second,
                static_cast<unsigned long long>(with_pacing->scans), 100.0 * with_pacing->scans_per_second / bound);
    // Above 1.0 the worker and simulator together need less time per scan than the wire would, so
    // TCK is the limit; below 1.0 their own cost is.
    std::printf("  unpaced (worker and simulator cost): %.0f scans/s = %.2f x the bound\n",
                without_pacing->scans_per_second, without_pacing->scans_per_second / bound);
    return 0;
}
