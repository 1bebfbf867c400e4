// How fast the simulator captures a 1485-bit boundary register at 30 MHz TCK, next to what the
// physical link would do: (DR bits + TAP overhead) clocks per scan at the TCK rate. Measured twice:
// the MPSSE engine alone, and through libftd2xx.so with one write and one read per batch.

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/scenario.h"
#include "core/sim_chain.h"
#include "ftd2xx/d2xx_types.h"
#include "ftd2xx/mpsse_engine.h"

using namespace qv::sim;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The last bit of a scan travels on its own with the TMS change, so batch() splits the other 1484
// bits into 185 whole bytes and 4 leftover bits.
constexpr std::size_t kDrBits = 1485;
constexpr int kScansPerBatch = 64;
constexpr double kTckHz = 30e6;
// Per scan: 3 TMS clocks to Shift-DR, the DR bits (the last one on the TMS read), 2 clocks back to idle.
constexpr double kClocksPerScan = 3 + kDrBits + 2;

// Sent once, before any batch: the clock setting and the loaded instruction both persist, so a
// batch holds nothing but DR scans. It leaves the TAP in idle, the state from which each scan in
// batch() starts.
Bytes prefix() {
    // 30 MHz, reset, SAMPLE (0000000101) into the 10-bit IR.
    return {0x8A, 0x97, 0x8D, 0x86, 0x00, 0x00, 0x4B, 0x04, 0xFF, 0x4B, 0x00, 0x00, 0x4B, 0x03, 0x03,
            0x19, 0x00, 0x00, 0x05, 0x1B, 0x00, 0x00, 0x4B, 0x00, 0x01, 0x4B, 0x01, 0x01};
}

Bytes batch() {
    // The length fields hold the count less one, so n must be at least 1: here 185 bytes are sent
    // as 184. A register of 8 bits or fewer would make n - 1 wrap.
    const std::size_t n = (kDrBits - 1) / 8;
    const std::size_t s = (kDrBits - 1) % 8;
    Bytes cmd;
    for (int i = 0; i < kScansPerBatch; ++i) {
        cmd.insert(cmd.end(), {0x4B, 0x02, 0x01, 0x39, static_cast<std::uint8_t>((n - 1) & 0xFF),
                               static_cast<std::uint8_t>((n - 1) >> 8)});
        cmd.insert(cmd.end(), n, 0x00);
        // Left out when the bits divide evenly into bytes, as s - 1 would wrap. Here s is 4 and
        // the field holds 3.
        if (s) cmd.insert(cmd.end(), {0x3B, static_cast<std::uint8_t>(s - 1), 0x00});
        // The last DR bit is read while TMS leaves Shift-DR; two more clocks return to idle, ready
        // for the next scan.
        cmd.insert(cmd.end(), {0x6B, 0x00, 0x01, 0x4B, 0x01, 0x01});
    }
    // Send immediate: has the chip hand over its replies now rather than wait for a full packet or
    // the latency timer.
    cmd.push_back(0x87);
    return cmd;
}

// Must stay in step with the reads batch() asks for: 185 whole bytes, one for the leftover bits
// and one for the TMS read make 187 per scan, or 11968 per batch.
constexpr std::size_t kReplyBytes = ((kDrBits - 1) / 8 + ((kDrBits - 1) % 8 ? 1 : 0) + 1) * kScansPerBatch;

template <typename RunBatch>
double scans_per_second(RunBatch run_batch) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long scans = 0;
    // The clock is checked only between batches, so a run goes past two seconds by part of a
    // batch; the division below therefore uses the time really elapsed.
    while (Clock::now() - start < std::chrono::seconds(2)) {
        run_batch();
        scans += kScansPerBatch;
    }
    return static_cast<double>(scans) / std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main() {
    const std::string scenario_path = std::string(QV_SIM_SCENARIOS_DIR) + "/ft2232h_single_tap.json";
    auto scenario = load_scenario_file(scenario_path);
    if (!scenario) {
        std::fprintf(stderr, "%s\n", scenario.error().c_str());
        return 1;
    }
    // 30,000,000 / 1490 clocks gives about 20,134 scans/s, or 49.7 us per scan.
    const double physical = kTckHz / kClocksPerScan;
    std::printf("boundary register %zu bits at %.0f MHz TCK, %d scans per batch\n", kDrBits, kTckHz / 1e6,
                kScansPerBatch);
    std::printf("physical link:          %10.0f scans/s  (%.1f us per scan)\n", physical, 1e6 / physical);

    SimChain chain(scenario->chains.at("board"), nullptr);
    // The engine is given a pointer to the chain, so the chain is declared first and outlives it.
    MpsseEngine engine(&chain, {});
    const Bytes pre = prefix();
    engine.write(pre.data(), pre.size());
    const Bytes cmd = batch();
    const double engine_rate = scans_per_second([&] {
        engine.write(cmd.data(), cmd.size());
        // Drops the batch's replies so that they do not pile up over the run.
        engine.rx().clear();
    });
    std::printf("MPSSE engine alone:     %10.0f scans/s  (%.2fx the physical rate)\n", engine_rate,
                engine_rate / physical);

    // Set before the library is loaded, so that the variable is in place whenever the library
    // looks for it.
    setenv("QV_SIM_SCENARIO", scenario_path.c_str(), 1);
    void* lib = dlopen(QV_SIM_D2XX_DIR "/libftd2xx.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto create_list = reinterpret_cast<d2xx::PFN_FT_CreateDeviceInfoList>(dlsym(lib, "FT_CreateDeviceInfoList"));
    auto open = reinterpret_cast<d2xx::PFN_FT_Open>(dlsym(lib, "FT_Open"));
    auto set_bit_mode = reinterpret_cast<d2xx::PFN_FT_SetBitMode>(dlsym(lib, "FT_SetBitMode"));
    auto write = reinterpret_cast<d2xx::PFN_FT_Write>(dlsym(lib, "FT_Write"));
    auto read = reinterpret_cast<d2xx::PFN_FT_Read>(dlsym(lib, "FT_Read"));
    auto close = reinterpret_cast<d2xx::PFN_FT_Close>(dlsym(lib, "FT_Close"));
    d2xx::DWORD count = 0;
    d2xx::FT_HANDLE h = nullptr;
    // The order matters: list, open, then bit mode 2 (MPSSE), and the first non-zero status ends
    // the chain.
    if (create_list(&count) != 0 || open(0, &h) != 0 || set_bit_mode(h, 0, 2) != 0) {
        std::fprintf(stderr, "the simulated FT2232H did not open\n");
        return 1;
    }
    // FT_Write takes a pointer to non-const data, so the const buffers are copied, outside the
    // timed part.
    Bytes pre_copy = pre;
    Bytes cmd_copy = cmd;
    Bytes reply(kReplyBytes);
    d2xx::DWORD moved = 0;
    write(h, pre_copy.data(), static_cast<d2xx::DWORD>(pre_copy.size()), &moved);
    const double d2xx_rate = scans_per_second([&] {
        write(h, cmd_copy.data(), static_cast<d2xx::DWORD>(cmd_copy.size()), &moved);
        // Reads the whole batch's reply before the next write, so replies do not build up between
        // batches.
        read(h, reply.data(), static_cast<d2xx::DWORD>(reply.size()), &moved);
    });
    close(h);
    std::printf("through libftd2xx.so:   %10.0f scans/s  (%.2fx the physical rate)\n", d2xx_rate, d2xx_rate / physical);
    return 0;
}
