#pragma once
// An ARM JTAG-DP behind a TAP's DPACC, APACC and ABORT instructions. Each of those selects a
// 35-bit scan register: Capture-DR loads the result of the previous read and a 3-bit ACK, and
// Update-DR starts the access shifted in ({data[31:0], A[3:2], RnW}). Reads are posted: their
// value arrives with the next scan, and RDBUFF hands out the last AP read without starting another.
// The DP keeps CTRL/STAT (power-up requests and their acknowledgements, sticky flags) and
// SELECT, and owns one MEM-AP onto a Cortex-M memory map.
//
// A memory access (DRW, BDn) keeps the AP busy for the scenario's wait_tck clocks. A scan
// captured before then answers WAIT and its request is dropped; with ORUNDETECT set the WAIT also
// sets STICKYORUN, and AP accesses are dropped until the host clears it. ABORT with DAPABORT ends
// a busy access at once.

#include <cstdint>

#include "core/cortex_m_bus.h"
#include "core/mem_ap.h"
#include "core/scenario.h"

namespace qv::sim {

enum class DpScan : std::uint8_t { Dpacc, Apacc, Abort };

namespace jtag_dp {
inline constexpr std::size_t kScanBits = 35;
inline constexpr std::uint32_t kAckOkFault = 0x2;
inline constexpr std::uint32_t kAckWait = 0x1;
inline constexpr std::uint8_t kCtrlStat = 0x4;
inline constexpr std::uint8_t kSelect = 0x8;
inline constexpr std::uint8_t kRdbuff = 0xC;
inline constexpr std::uint32_t kOrunDetect = 1u << 0;
inline constexpr std::uint32_t kStickyOrun = 1u << 1;
inline constexpr std::uint32_t kStickyCmp = 1u << 4;
inline constexpr std::uint32_t kStickyErr = 1u << 5;
inline constexpr std::uint32_t kReadOk = 1u << 6;
inline constexpr std::uint32_t kCdbgRstReq = 1u << 26;
inline constexpr std::uint32_t kCdbgRstAck = 1u << 27;
inline constexpr std::uint32_t kCdbgPwrUpReq = 1u << 28;
inline constexpr std::uint32_t kCdbgPwrUpAck = 1u << 29;
inline constexpr std::uint32_t kCsysPwrUpReq = 1u << 30;
inline constexpr std::uint32_t kCsysPwrUpAck = 1u << 31;
}  // namespace jtag_dp

class JtagDebugPort {
public:
    explicit JtagDebugPort(const ArmDebugPortSpec& spec);
    JtagDebugPort(const JtagDebugPort&) = delete;
    JtagDebugPort& operator=(const JtagDebugPort&) = delete;

    // The 35 bits Capture-DR loads (bit 0 shifted out first).
    std::uint64_t capture(DpScan scan);
    // The 35 bits shifted in, at Update-DR.
    void update(DpScan scan, std::uint64_t bits, std::uint64_t time_us);
    // One TCK of the TAP: memory accesses run for the scenario's wait_tck clocks.
    void tick() { ++clocks_; }

    std::uint32_t ctrl_stat() const;
    const MemAp& ap() const { return ap_; }
    CortexMBus& memory() { return memory_; }

private:
    std::uint32_t read_dp(std::uint8_t address);
    void write_dp(std::uint8_t address, std::uint32_t value);
    void access_ap(bool read, std::uint8_t address, std::uint32_t value, std::uint64_t time_us);

    ArmDebugPortSpec spec_;
    CortexMBus memory_;
    MemAp ap_;
    std::uint32_t ctrl_ = 0;  // read/write fields and sticky flags
    std::uint32_t acks_ = 0;  // the acknowledgements, following the requests after power_up_reads reads
    std::uint32_t reads_until_acks_ = 0;
    std::uint32_t select_ = 0;
    std::uint32_t read_result_ = 0;  // what the next OK capture returns
    std::uint32_t last_ap_read_ = 0;
    std::uint64_t clocks_ = 0;
    std::uint64_t busy_until_clock_ = 0;  // captures before this TCK answer WAIT
    bool scan_refused_ = false;      // this scan got WAIT: its update is ignored
};

}  // namespace qv::sim
