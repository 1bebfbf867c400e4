#pragma once
// The memory map a Cortex-M core shows its debugger: the System Control Space with CPUID and the
// debug halting registers, the ROM table and the ID registers of SCS, DWT, FPB, ITM and TPIU, the
// rest of the private peripheral bus as plain storage, and the scenario's RAM and words. Any
// other address is a bus error.

#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "core/memory_bus.h"
#include "core/scenario.h"

namespace qv::sim {

namespace cortex_m {
inline constexpr std::uint32_t kCpuid = 0xE000ED00;
inline constexpr std::uint32_t kDhcsr = 0xE000EDF0;
inline constexpr std::uint32_t kDcrsr = 0xE000EDF4;
inline constexpr std::uint32_t kDcrdr = 0xE000EDF8;
inline constexpr std::uint32_t kRomTable = 0xE00FF000;
inline constexpr std::uint32_t kDbgKey = 0xA05F0000;
inline constexpr std::uint32_t kCDebugEn = 1u << 0;
inline constexpr std::uint32_t kCHalt = 1u << 1;
inline constexpr std::uint32_t kSRegRdy = 1u << 16;
inline constexpr std::uint32_t kSHalt = 1u << 17;
inline constexpr std::uint32_t kSSleep = 1u << 18;
inline constexpr std::uint32_t kSLockup = 1u << 19;
inline constexpr std::uint32_t kSRetireSt = 1u << 24;
}  // namespace cortex_m

class CortexMBus : public MemoryBus {
public:
    explicit CortexMBus(const ArmDebugPortSpec& spec);

    std::optional<std::uint32_t> read_word(std::uint32_t address, std::uint64_t time_us) override;
    bool write_word(std::uint32_t address, std::uint32_t value, std::uint32_t lanes, std::uint64_t time_us) override;

    CoreRunState state() const { return state_; }

private:
    struct Word {
        std::uint32_t value = 0;
        std::uint64_t increment_every_us = 0;
        TimeBase time_base = TimeBase::Microsecond;
        std::uint32_t at(std::uint64_t time_us) const;
    };

    bool in_ram(std::uint32_t address) const;
    std::uint32_t dhcsr() const;
    void write_dhcsr(std::uint32_t value);
    void write_dcrsr(std::uint32_t value);

    ArmDebugPortSpec spec_;
    CoreRunState state_;
    // The state the core returns to when the debugger lets it go: running, or sleeping again.
    CoreRunState free_state_;
    std::uint32_t debug_control_ = 0;  // DHCSR C_* bits
    std::map<std::uint32_t, std::uint32_t> id_words_;  // read-only: CPUID, ROM table, component IDs
    std::map<std::uint32_t, Word> words_;             // written words and the scenario's words
    std::array<std::uint32_t, 32> core_registers_{};
};

}  // namespace qv::sim
