#pragma once
// MPSSE command bytes for boundary-register capture: the one-time TAP reset and SAMPLE load, the
// per-scan data-register capture with a zero fill, and the rebuild of each scan's register from
// the bytes the chip sends back. Pure functions, so the byte layout can be checked without a
// device.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::backends::ftdi_mpsse {

// One MPSSE byte-shift command moves at most 65,536 bytes; the bit and TMS commands that finish
// a shift add at most 8 more bits.
inline constexpr std::uint32_t kMaxMpsseShiftBits = 65'536 * 8 + 8;

struct MpsseScanGeometry {
    std::uint32_t ir_length = 0;
    std::uint32_t dr_length = 0;

    // Whole DR bytes shifted with 0x39, and the bits left for 0x3B before the last bit.
    std::size_t dr_whole_bytes() const { return (dr_length - 1) / 8; }
    std::uint32_t dr_tail_bits() const { return (dr_length - 1) % 8; }
    // Bytes the chip returns for one scan.
    std::size_t readback_bytes_per_scan() const { return dr_whole_bytes() + (dr_tail_bits() > 0 ? 1 : 0) + 1; }
    std::size_t dr_bytes() const { return (static_cast<std::size_t>(dr_length) + 7) / 8; }
};

// Nothing, or the sentence that refuses the register data before anything is shifted.
std::optional<std::string> check_mpsse_scan_data(std::span<const std::uint8_t> ir_bytes,
                                                 std::span<const std::uint8_t> dr_fill,
                                                 const MpsseScanGeometry& geometry);

// Test-Logic-Reset, Run-Test/Idle, the instruction shifted in, back to Run-Test/Idle.
void append_ir_load(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> ir_bytes,
                    std::uint32_t ir_length);

// Capture-DR, the fill shifted in while the register comes out, back to Run-Test/Idle.
void append_dr_scan(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> dr_fill,
                    std::uint32_t dr_length);

// Reset, then from Capture-IR the whole IR path shifted with `tdi` while it comes out, ending in
// Run-Test/Idle; the answer is readback_bytes_per_scan() of a `length`-bit register, read with
// rebuild_dr_bytes.
std::vector<std::uint8_t> build_ir_path_read_command(std::span<const std::uint8_t> tdi, std::uint32_t length);

// One batch: the instruction load on the first batch of a session only, then `scans` captures,
// then send-immediate.
std::vector<std::uint8_t> build_scan_batch_command(std::span<const std::uint8_t> ir_bytes,
                                                   std::span<const std::uint8_t> dr_fill,
                                                   const MpsseScanGeometry& geometry, std::size_t scans,
                                                   bool first_batch);

// The captured register of one scan from its read-back chunk (readback_bytes_per_scan() bytes);
// bit k of the result is boundary-register bit k.
std::vector<std::uint8_t> rebuild_dr_bytes(std::span<const std::uint8_t> chunk, std::uint32_t dr_length);

}  // namespace qv::backends::ftdi_mpsse