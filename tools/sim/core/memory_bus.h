#pragma once
// What a MEM-AP reaches: a 32-bit address space read and written a word at a time, with byte
// lanes for narrower writes. A false or empty answer is a bus error (the AP's sticky error).

#include <cstdint>
#include <optional>

namespace qv::sim {

class MemoryBus {
public:
    virtual ~MemoryBus() = default;
    // `address` is word-aligned; `time_us` is simulated time, for words that change with it.
    virtual std::optional<std::uint32_t> read_word(std::uint32_t address, std::uint64_t time_us) = 0;
    // Only the bytes whose bit is set in `lanes` (bit n: byte n of the word) are written.
    virtual bool write_word(std::uint32_t address, std::uint32_t value, std::uint32_t lanes, std::uint64_t time_us) = 0;
};

}  // namespace qv::sim
