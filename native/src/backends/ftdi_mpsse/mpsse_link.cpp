/*
 * Brings an open D2XX handle into MPSSE mode, ready to clock JTAG, and reports the TCK it will run
 * at. configure_mpsse_link drives the order: USB settings and purge, bit mode, the echo check in
 * sync_mpsse, the init bytes, then the divisor. The first checked step that fails ends the
 * sequence with its own text. Nothing is kept here between calls; the state lives in the device
 * behind the handle.
 */
#include "backends/ftdi_mpsse/mpsse_link.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace qv::backends::ftdi_mpsse {
namespace {

constexpr std::uint32_t kMasterClockHz = 60'000'000;
constexpr std::uint32_t kMinTckHz = 1'000'000;
constexpr std::uint32_t kMaxTckHz = 24'000'000;

}  // namespace

bool write_all(const D2xxApi& api, FtHandle handle, const std::uint8_t* bytes, std::uint32_t length) {
    std::uint32_t written = 0;
    const FtStatus status = api.write(handle, const_cast<std::uint8_t*>(bytes), length, &written);
    return status == kFtOk && written == length;
}

TckSetting mpsse_tck_setting(std::uint32_t requested_hz) {
    // Clamping first also keeps the division below away from zero and 2 * f within 32 bits.
    std::uint32_t f = requested_hz;
    if (f < kMinTckHz) f = kMinTckHz;
    if (f > kMaxTckHz) f = kMaxTckHz;
    // Round the half-period up so the clock never runs faster than asked.
    const std::uint32_t q = (kMasterClockHz + 2 * f - 1) / (2 * f);
    // The chip divides by 2 * (divisor + 1), hence q - 1. For 7 MHz q is 5, so the divisor is 4
    // and TCK is 6 MHz; for 24 MHz q is 2, which gives 15 MHz.
    return TckSetting{static_cast<std::uint16_t>(q - 1), kMasterClockHz / (2 * q)};
}

Result<std::uint32_t, std::string> configure_mpsse_link(const D2xxApi& api, FtHandle handle,
                                                        std::uint32_t requested_tck_hz) {
    // Failures of these five settings show up in the steps that follow.
    api.reset_device(handle);
    api.set_usb_parameters(handle, 65536, 65536);
    api.set_chars(handle, 0, 0, 0, 0);
    api.set_timeouts(handle, 5000, 5000);
    api.set_latency_timer(handle, 2);
    if (api.purge(handle, 3) != kFtOk) {
        return err(std::string("Unable to clear FTDI buffers before MPSSE initialization"));
    }
    if (api.set_bit_mode(handle, 0x00, 0x02) != kFtOk) return err(std::string("Unable to enter MPSSE mode"));
    // Sync comes before the init bytes, so they go to an engine that has already shown it parses
    // commands.
    if (auto synced = sync_mpsse(api, handle); !synced) return err(synced.error());
    if (!write_all(api, handle, kMpsseInitSequence.data(), kMpsseInitSequence.size())) {
        return err(std::string("Unable to initialize MPSSE"));
    }
    return set_mpsse_tck(api, handle, requested_tck_hz);
}

Status<std::string> sync_mpsse(const D2xxApi& api, FtHandle handle) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (api.purge(handle, 1) != kFtOk) {
        return err(std::string("Unable to clear FTDI receive data before MPSSE synchronization"));
    }
    // 0xAA is no MPSSE opcode, so the chip answers 0xFA and echoes it; 0x87 makes it send that
    // answer at once.
    const std::uint8_t command[2] = {0xAA, 0x87};
    if (!write_all(api, handle, command, 2)) {
        return err(std::string("Unable to send the MPSSE synchronization command"));
    }
    std::uint8_t answer[2] = {0, 0};
    std::uint32_t got = 0;
    // A timed-out D2XX read still returns OK with fewer bytes, so the count is checked too.
    if (api.read(handle, answer, 2, &got) != kFtOk || got < 2) {
        return err(std::string("MPSSE synchronization response was not received"));
    }
    if (answer[0] == 0xFA && answer[1] == 0xAA) return ok_unit();
    char text[96];
    std::snprintf(text, sizeof text, "MPSSE synchronization returned %02X %02X; expected FA AA", answer[0], answer[1]);
    return err(std::string(text));
}

Result<std::uint32_t, std::string> set_mpsse_tck(const D2xxApi& api, FtHandle handle, std::uint32_t requested_tck_hz) {
    const TckSetting setting = mpsse_tck_setting(requested_tck_hz);
    // The divisor goes low byte first: 4 is sent as 86 04 00.
    const std::uint8_t command[3] = {0x86, static_cast<std::uint8_t>(setting.divisor & 0xFF),
                                     static_cast<std::uint8_t>(setting.divisor >> 8)};
    if (!write_all(api, handle, command, 3)) return err(std::string("Unable to set TCK speed"));
    return setting.actual_hz;
}

}  // namespace qv::backends::ftdi_mpsse
