#include "cortex_m_bus.h"

#include <chrono>
#include <initializer_list>

namespace qv::sim {

namespace {

using namespace cortex_m;

constexpr std::uint32_t kPpbBase = 0xE0000000;
constexpr std::uint32_t kPpbEnd = 0xE0100000;
constexpr std::uint32_t kDwt = 0xE0001000;
constexpr std::uint32_t kFpb = 0xE0002000;
constexpr std::uint32_t kItm = 0xE0000000;
constexpr std::uint32_t kScs = 0xE000E000;
constexpr std::uint32_t kTpiu = 0xE0040000;
constexpr std::uint32_t kControlBits = 0x2F;  // C_DEBUGEN, C_HALT, C_STEP, C_MASKINTS, C_SNAPSTALL
constexpr std::uint32_t kRegWnR = 1u << 16;
constexpr std::uint32_t kXpsrThumb = 1u << 24;

// CoreSight identification block at the top of a 4 KiB component: PIDR4..7, PIDR0..3, CIDR0..3.
void add_component_ids(std::map<std::uint32_t, std::uint32_t>& ids, std::uint32_t base, std::uint32_t part,
                       std::uint32_t component_class) {
    const std::uint32_t block = base + 0xFD0;
    const std::uint32_t values[] = {0x04, 0, 0, 0,  // 4 KiB, JEP106 continuation 4 (ARM)
                                    part & 0xFF, ((part >> 8) & 0xF) | 0xB0, 0x0B, 0,
                                    0x0D, component_class << 4, 0x05, 0xB1};
    for (std::uint32_t i = 0; i < std::size(values); ++i) ids[block + 4 * i] = values[i];
}

struct CoreParts {
    std::uint32_t cpuid_part;
    std::uint32_t rom_part;
    std::uint32_t scs_part;
};
constexpr CoreParts kCoreParts[] = {{0xC20, 0x4C0, 0x008}, {0xC60, 0x4C0, 0x008}, {0xC23, 0x4C3, 0x000},
                                    {0xC24, 0x4C4, 0x00C}, {0xC27, 0x4C7, 0x00C}};

CoreParts parts_of(std::uint32_t cpuid) {
    for (const CoreParts& p : kCoreParts)
        if (p.cpuid_part == ((cpuid >> 4) & 0xFFF)) return p;
    return kCoreParts[3];
}

std::uint64_t host_us() {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

std::uint32_t lane_mask(std::uint32_t lanes) {
    std::uint32_t mask = 0;
    for (int i = 0; i < 4; ++i)
        if (lanes & (1u << i)) mask |= 0xFFu << (8 * i);
    return mask;
}

}  // namespace

std::uint32_t CortexMBus::Word::at(std::uint64_t time_us) const {
    if (increment_every_us == 0) return value;
    const std::uint64_t t = time_base == TimeBase::HostClock ? host_us() : time_us;
    return value + static_cast<std::uint32_t>(t / increment_every_us);
}

CortexMBus::CortexMBus(const ArmDebugPortSpec& spec) : spec_(spec), state_(spec.core_state), free_state_(spec.core_state) {
    if (state_ == CoreRunState::Halted) debug_control_ = kCDebugEn | kCHalt;
    // A debug halt ends a lock-up: released, the core runs.
    if (state_ == CoreRunState::Halted || state_ == CoreRunState::LockedUp) free_state_ = CoreRunState::Running;
    const CoreParts parts = parts_of(spec.cpuid);
    id_words_[kCpuid] = spec.cpuid;
    if (parts.cpuid_part == 0xC24) {  // Cortex-M4 with FPv4-SP: the media and FP feature registers
        id_words_[0xE000EF40] = 0x10110021;
        id_words_[0xE000EF44] = 0x11000011;
    }
    // ROM table entries are offsets from the table, with "present" and "32-bit format" set.
    std::uint32_t entry = kRomTable;
    for (std::uint32_t component : {kScs, kDwt, kFpb, kItm, kTpiu}) {
        id_words_[entry] = (component - kRomTable) | 0x3u;
        entry += 4;
    }
    id_words_[entry] = 0;  // end of table
    id_words_[kRomTable + 0xFCC] = 1;  // MEMTYPE: system memory is on this bus
    add_component_ids(id_words_, kRomTable, parts.rom_part, 0x1);
    add_component_ids(id_words_, kScs, parts.scs_part, 0xE);
    add_component_ids(id_words_, kDwt, 0x002, 0xE);
    add_component_ids(id_words_, kFpb, 0x003, 0xE);
    add_component_ids(id_words_, kItm, 0x001, 0xE);
    add_component_ids(id_words_, kTpiu, 0x9A1, 0x9);
    words_[kDwt].value = 0x40000000;  // DWT_CTRL: four comparators
    words_[kFpb].value = 0x00000260;  // FP_CTRL: six code and two literal comparators
    core_registers_[15] = 0x08000100;
    core_registers_[16] = kXpsrThumb;
    for (const MemoryWordSpec& w : spec.words) words_[w.address] = Word{w.value, w.increment_every_us, w.time_base};
}

bool CortexMBus::in_ram(std::uint32_t address) const {
    for (const MemoryRegionSpec& r : spec_.ram)
        if (address >= r.base && address - r.base < r.size) return true;
    return false;
}

std::uint32_t CortexMBus::dhcsr() const {
    std::uint32_t v = debug_control_ | kSRegRdy;
    switch (state_) {
        case CoreRunState::Running: v |= kSRetireSt; break;
        case CoreRunState::Halted: v |= kSHalt; break;
        case CoreRunState::Sleeping: v |= kSSleep; break;
        case CoreRunState::LockedUp: v |= kSLockup; break;
    }
    return v;
}

// Writes without the key are ignored. A halt request stops the core whatever it was doing;
// clearing it lets the core go back to running.
void CortexMBus::write_dhcsr(std::uint32_t value) {
    if ((value & 0xFFFF0000u) != kDbgKey) return;
    debug_control_ = value & kControlBits;
    const bool halt = (debug_control_ & kCDebugEn) && (debug_control_ & kCHalt);
    if (halt && state_ != CoreRunState::Halted) {
        free_state_ = state_ == CoreRunState::LockedUp ? CoreRunState::Running : state_;
        state_ = CoreRunState::Halted;
    } else if (!halt && state_ == CoreRunState::Halted) {
        state_ = free_state_;
    }
}

void CortexMBus::write_dcrsr(std::uint32_t value) {
    const std::uint32_t index = value & 0x1F;
    if (value & kRegWnR) core_registers_[index] = words_[kDcrdr].value;
    else words_[kDcrdr].value = core_registers_[index];
}

std::optional<std::uint32_t> CortexMBus::read_word(std::uint32_t address, std::uint64_t time_us) {
    if (address == kDhcsr) return dhcsr();
    if (auto it = id_words_.find(address); it != id_words_.end()) return it->second;
    if (auto it = words_.find(address); it != words_.end()) return it->second.at(time_us);
    if (in_ram(address) || (address >= kPpbBase && address < kPpbEnd)) return 0u;
    return std::nullopt;
}

bool CortexMBus::write_word(std::uint32_t address, std::uint32_t value, std::uint32_t lanes, std::uint64_t time_us) {
    if (address == kDhcsr) {
        // The key sits in the upper half: only a whole-word write can carry it.
        if (lanes == 0xF) write_dhcsr(value);
        return true;
    }
    if (id_words_.contains(address)) return true;  // read-only
    auto it = words_.find(address);
    if (it == words_.end() && !in_ram(address) && !(address >= kPpbBase && address < kPpbEnd)) return false;
    Word& word = words_[address];
    const std::uint32_t mask = lane_mask(lanes);
    const std::uint32_t now = word.at(time_us);
    // A counting word keeps counting from what was written.
    word.value += ((now & ~mask) | (value & mask)) - now;
    if (address == kDcrsr) write_dcrsr(value);
    return true;
}

}  // namespace qv::sim
