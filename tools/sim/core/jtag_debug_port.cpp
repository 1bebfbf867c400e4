#include "jtag_debug_port.h"

namespace qv::sim {

using namespace jtag_dp;

namespace {

constexpr std::uint32_t kStickyFlags = kStickyOrun | kStickyCmp | kStickyErr;
constexpr std::uint32_t kPowerRequests = kCdbgPwrUpReq | kCsysPwrUpReq | kCdbgRstReq;
// ORUNDETECT, TRNMODE, MASKLANE, TRNCNT and the requests.
constexpr std::uint32_t kWritableFields = kOrunDetect | 0xC | 0xF00 | 0xFFF000 | kPowerRequests;
constexpr std::uint32_t kDapAbort = 1u << 0;

}  // namespace

namespace {

// A Cortex-M3's or M4's AHB-AP increments TAR across 4 KiB; other cores keep to the 1 KiB the
// architecture guarantees.
std::uint32_t increment_block(std::uint32_t cpuid) {
    const std::uint32_t part = (cpuid >> 4) & 0xFFF;
    return part == 0xC23 || part == 0xC24 ? 4096 : 1024;
}

}  // namespace

JtagDebugPort::JtagDebugPort(const ArmDebugPortSpec& spec)
    : spec_(spec), memory_(spec_), ap_(spec_.ap_idr, cortex_m::kRomTable, memory_, increment_block(spec_.cpuid)) {}

std::uint32_t JtagDebugPort::ctrl_stat() const { return ctrl_ | acks_; }

std::uint64_t JtagDebugPort::capture(DpScan scan) {
    scan_refused_ = false;
    if (scan == DpScan::Abort) return 0;
    if (clocks_ < busy_until_clock_) {
        // The previous memory access is still running: this scan's request will not be carried out.
        scan_refused_ = true;
        if (ctrl_ & kOrunDetect) ctrl_ |= kStickyOrun;
        return kAckWait;
    }
    return (static_cast<std::uint64_t>(read_result_) << 3) | kAckOkFault;
}

void JtagDebugPort::update(DpScan scan, std::uint64_t bits, std::uint64_t time_us) {
    const std::uint32_t data = static_cast<std::uint32_t>(bits >> 3);
    if (scan == DpScan::Abort) {
        if (data & kDapAbort) busy_until_clock_ = 0;
        return;
    }
    if (scan_refused_) return;
    const bool read = bits & 1u;
    const std::uint8_t address = static_cast<std::uint8_t>((bits >> 1 & 0x3u) << 2);
    if (scan == DpScan::Dpacc) {
        if (read) read_result_ = read_dp(address);
        else write_dp(address, data);
        return;
    }
    access_ap(read, address, data, time_us);
}

std::uint32_t JtagDebugPort::read_dp(std::uint8_t address) {
    switch (address) {
        case kCtrlStat:
            if (reads_until_acks_ > 0) --reads_until_acks_;
            else acks_ = (ctrl_ & kPowerRequests) << 1;  // each ACK sits just above its request
            return ctrl_stat();
        case kSelect: return select_;
        case kRdbuff: return last_ap_read_;
        default: return 0;  // reserved on a JTAG-DP
    }
}

void JtagDebugPort::write_dp(std::uint8_t address, std::uint32_t value) {
    if (address == kCtrlStat) {
        const std::uint32_t sticky = (ctrl_ & kStickyFlags) & ~(value & kStickyFlags);  // write 1 to clear
        if ((value & kPowerRequests) != (ctrl_ & kPowerRequests)) reads_until_acks_ = spec_.power_up_reads;
        ctrl_ = (value & kWritableFields) | sticky | (ctrl_ & kReadOk);
    } else if (address == kSelect) {
        select_ = value;
    }
}

void JtagDebugPort::access_ap(bool read, std::uint8_t address, std::uint32_t value, std::uint64_t time_us) {
    // After an overrun the DP drops AP accesses until the host clears the flag.
    if (ctrl_ & kStickyOrun) return;
    if (!(acks_ & kCdbgPwrUpAck)) {
        ctrl_ |= kStickyErr;  // the debug domain is off: nothing answers
        return;
    }
    const std::uint8_t reg = static_cast<std::uint8_t>((select_ & 0xF0u) | address);
    // Memory accesses take bus time; register accesses inside the AP answer at once.
    if (reg == mem_ap_reg::kDrw || (reg >= mem_ap_reg::kBd0 && reg < mem_ap_reg::kBd0 + 16))
        busy_until_clock_ = clocks_ + spec_.wait_tck;
    if ((select_ >> 24) != 0) {  // only AP 0 exists; other selections read as zero
        if (read) read_result_ = last_ap_read_ = 0;
        return;
    }
    if (read) {
        const ApRead r = ap_.read(reg, time_us);
        read_result_ = last_ap_read_ = r.value;
        if (r.outcome == ApOutcome::Ok) ctrl_ |= kReadOk;
        else ctrl_ = (ctrl_ & ~kReadOk) | kStickyErr;
    } else if (ap_.write(reg, value, time_us) == ApOutcome::BusFault) {
        ctrl_ |= kStickyErr;
    }
}

}  // namespace qv::sim
