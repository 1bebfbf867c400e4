#pragma once
// A MEM-AP (AHB-AP) of an ARM debug port: CSW, TAR with auto-increment inside its block (the
// 1 KiB the architecture guarantees; 4 KiB on a Cortex-M3 or M4, as the host expects), DRW, the four banked data registers, CFG, BASE and IDR. Packed
// transfers are not offered: a CSW write asking for them reads back as single increments.

#include <cstdint>

#include "core/memory_bus.h"

namespace qv::sim {

namespace mem_ap_reg {
inline constexpr std::uint8_t kCsw = 0x00;
inline constexpr std::uint8_t kTar = 0x04;
inline constexpr std::uint8_t kDrw = 0x0C;
inline constexpr std::uint8_t kBd0 = 0x10;  // BD1..BD3 follow at +4
inline constexpr std::uint8_t kCfg = 0xF4;
inline constexpr std::uint8_t kBase = 0xF8;
inline constexpr std::uint8_t kIdr = 0xFC;
}  // namespace mem_ap_reg

enum class ApOutcome : std::uint8_t { Ok, BusFault };

struct ApRead {
    ApOutcome outcome = ApOutcome::Ok;
    std::uint32_t value = 0;
};

class MemAp {
public:
    MemAp(std::uint32_t idr, std::uint32_t rom_base, MemoryBus& bus, std::uint32_t increment_block = 1024)
        : idr_(idr), rom_base_(rom_base), increment_block_(increment_block), bus_(bus) {}

    // `reg` is the register's offset in the AP (APBANKSEL << 4 | A[3:2] << 2).
    ApRead read(std::uint8_t reg, std::uint64_t time_us);
    ApOutcome write(std::uint8_t reg, std::uint32_t value, std::uint64_t time_us);

    std::uint32_t tar() const { return tar_; }
    std::uint32_t csw() const;

private:
    std::uint32_t transfer_bytes() const;
    void advance_tar();

    std::uint32_t idr_;
    std::uint32_t rom_base_;
    std::uint32_t increment_block_;  // a power of two
    MemoryBus& bus_;
    std::uint32_t csw_ = 0x2;  // word transfers, no increment
    std::uint32_t tar_ = 0;
};

}  // namespace qv::sim
