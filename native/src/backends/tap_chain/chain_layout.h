#pragma once
// One TAP of a multi-TAP chain as the target of a SAMPLE capture: the target gets the
// instruction, every other TAP BYPASS (all ones in its IR), and the data scan is the target's
// register plus one bit per bypassed TAP. Pure: the registers in the order the cable shifts them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qv::backends::tap_chain {

struct ChainScanLayout {
    std::vector<std::uint8_t> ir_bytes;  // the whole IR path, bit k shifted k-th (bit k%8 of byte k/8)
    std::uint32_t ir_length = 0;
    std::uint32_t dr_length = 0;         // the target's register plus one bit per bypassed TAP
    std::uint32_t dr_offset = 0;         // where the target's register starts in what comes out
};

// `ir_lengths` lists the chain from the TDI end (the listing's order); `target` indexes it. The
// target's instruction is `target_ir` (its own IR's bits, bit k = bit k%8 of byte k/8); its
// register is `target_dr_length` bits. The caller has checked the lengths against the cable.
ChainScanLayout chain_scan_layout(std::span<const std::uint32_t> ir_lengths, std::size_t target,
                                  std::span<const std::uint8_t> target_ir, std::uint32_t target_dr_length);

// `length` bits of `bytes` from bit `offset` on, as register bytes of their own.
std::vector<std::uint8_t> take_bits(std::span<const std::uint8_t> bytes, std::uint32_t offset, std::uint32_t length);

}  // namespace qv::backends::tap_chain
