/*
 * Lays out the registers for scanning a whole chain with one TAP as target, and cuts a run of bits
 * back out of packed bytes. The dr_offset computed by chain_scan_layout, with the target's own
 * register length, is what take_bits needs to recover that register.
 */
#include "backends/tap_chain/chain_layout.h"

#include "backends/tap_chain/ir_path_check.h"

namespace qv::backends::tap_chain {

ChainScanLayout chain_scan_layout(std::span<const std::uint32_t> ir_lengths, std::size_t target,
                                  std::span<const std::uint8_t> target_ir, std::uint32_t target_dr_length) {
    ChainScanLayout layout;
    std::vector<bool> ir;
    // The first bits shifted travel furthest: the TDO end's TAP is filled first.
    for (std::size_t i = ir_lengths.size(); i-- > 0;) {
        if (i == target) {
            const std::vector<bool> own = bits_of(target_ir, ir_lengths[i]);
            ir.insert(ir.end(), own.begin(), own.end());
        } else {
            ir.insert(ir.end(), ir_lengths[i], true);  // BYPASS
        }
    }
    layout.ir_length = static_cast<std::uint32_t>(ir.size());
    layout.ir_bytes = bytes_of(ir);
    const std::size_t bypassed = ir_lengths.empty() ? 0 : ir_lengths.size() - 1;
    layout.dr_length = target_dr_length + static_cast<std::uint32_t>(bypassed);
    // Needs `target` below the number of lengths. With lengths {4, 10, 5} and target 1, the IR
    // path is five ones, the ten target bits, then four ones; a 100-bit register gives dr_length
    // 102 and dr_offset 1.
    layout.dr_offset = static_cast<std::uint32_t>(ir_lengths.size() - 1 - target);  // the bypass bits nearer TDO
    return layout;
}

std::vector<std::uint8_t> take_bits(std::span<const std::uint8_t> bytes, std::uint32_t offset, std::uint32_t length) {
    std::vector<std::uint8_t> out((static_cast<std::size_t>(length) + 7) / 8, 0);
    for (std::uint32_t k = 0; k < length; ++k) {
        const std::size_t from = static_cast<std::size_t>(offset) + k;
        // Bits past the end of `bytes` stay 0, so short input still gives the full length. With
        // offset 6, k = 3 reads bit 1 of byte 1 and sets bit 3 of byte 0.
        if (from / 8 < bytes.size() && ((bytes[from / 8] >> (from % 8)) & 1) != 0)
            out[k / 8] = static_cast<std::uint8_t>(out[k / 8] | (1u << (k % 8)));
    }
    return out;
}

}  // namespace qv::backends::tap_chain
