#include "mem_ap.h"

namespace qv::sim {

namespace {

constexpr std::uint32_t kSizeMask = 0x7;
constexpr std::uint32_t kAddrIncMask = 0x30;
constexpr std::uint32_t kAddrIncSingle = 0x10;
constexpr std::uint32_t kDeviceEn = 0x40;
constexpr std::uint32_t kTrInProg = 0x80;

}  // namespace

std::uint32_t MemAp::csw() const { return csw_ | kDeviceEn; }

std::uint32_t MemAp::transfer_bytes() const { return 1u << (csw_ & kSizeMask); }

// The increment runs within the block; past it the address wraps in the block, so a host that
// forgets to rewrite TAR reads the wrong words, as on hardware.
void MemAp::advance_tar() {
    if ((csw_ & kAddrIncMask) != kAddrIncSingle) return;
    const std::uint32_t within = increment_block_ - 1;
    tar_ = (tar_ & ~within) | ((tar_ + transfer_bytes()) & within);
}

ApRead MemAp::read(std::uint8_t reg, std::uint64_t time_us) {
    switch (reg) {
        case mem_ap_reg::kCsw: return {ApOutcome::Ok, csw()};
        case mem_ap_reg::kTar: return {ApOutcome::Ok, tar_};
        case mem_ap_reg::kCfg: return {ApOutcome::Ok, 0};  // little-endian, 32-bit addresses
        case mem_ap_reg::kBase: return {ApOutcome::Ok, rom_base_ | 0x3u};  // ADIv5 format, present
        case mem_ap_reg::kIdr: return {ApOutcome::Ok, idr_};
        default: break;
    }
    std::uint32_t address = 0;
    if (reg == mem_ap_reg::kDrw) address = tar_ & ~0x3u;
    else if (reg >= mem_ap_reg::kBd0 && reg < mem_ap_reg::kBd0 + 16) address = (tar_ & ~0xFu) | (reg & 0xCu);
    else return {ApOutcome::Ok, 0};
    // Narrow reads return the whole word: the host takes its bytes from their lanes.
    auto word = bus_.read_word(address, time_us);
    if (reg == mem_ap_reg::kDrw) advance_tar();
    if (!word) return {ApOutcome::BusFault, 0};
    return {ApOutcome::Ok, *word};
}

ApOutcome MemAp::write(std::uint8_t reg, std::uint32_t value, std::uint64_t time_us) {
    if (reg == mem_ap_reg::kCsw) {
        std::uint32_t size = value & kSizeMask;
        if (size > 2) size = 2;
        std::uint32_t inc = value & kAddrIncMask;
        if (inc > kAddrIncSingle) inc = kAddrIncSingle;  // packed transfers are not offered
        csw_ = (value & ~(kSizeMask | kAddrIncMask | kDeviceEn | kTrInProg)) | size | inc;
        return ApOutcome::Ok;
    }
    if (reg == mem_ap_reg::kTar) {
        tar_ = value;
        return ApOutcome::Ok;
    }
    std::uint32_t address = 0;
    std::uint32_t lanes = 0xF;
    if (reg == mem_ap_reg::kDrw) {
        address = tar_ & ~0x3u;
        const std::uint32_t bytes = transfer_bytes();
        if (bytes < 4) lanes = ((1u << bytes) - 1) << (tar_ & 0x3u & ~(bytes - 1));
    } else if (reg >= mem_ap_reg::kBd0 && reg < mem_ap_reg::kBd0 + 16) {
        address = (tar_ & ~0xFu) | (reg & 0xCu);
    } else {
        return ApOutcome::Ok;  // read-only or reserved
    }
    const bool ok = bus_.write_word(address, value, lanes, time_us);
    if (reg == mem_ap_reg::kDrw) advance_tar();
    return ok ? ApOutcome::Ok : ApOutcome::BusFault;
}

}  // namespace qv::sim
