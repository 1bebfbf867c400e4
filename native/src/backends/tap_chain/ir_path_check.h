#pragma once
// Checking a chain's instruction-register lengths against the cable before anything is loaded:
// from Capture-IR the whole IR path is shifted with a zero followed by ones. What comes out first
// is every TAP's IR capture (the TDO end's first, each ending in binary 01), then the zero, after
// exactly as many bits as the IRs hold together. The ones shifted in leave every TAP in BYPASS.
// Pure: the cable code shifts the pattern, this reads the answer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::backends::tap_chain {

// Extra bits shifted beyond the expected length, so a longer path still shows its zero.
inline constexpr std::uint32_t kIrPathMargin = 64;

// Bits in shift order (element 0 goes in, or comes out, first).
struct IrPathPattern {
    std::vector<bool> tdi;
    std::vector<bool> tdo;   // what a path of the expected length gives back under `mask`
    std::vector<bool> mask;  // only the zero and the ones after it; the captures vary by device
};

// The pattern for a path of `total_ir_length` bits: total + kIrPathMargin bits long.
IrPathPattern ir_path_pattern(std::uint32_t total_ir_length);

// How long the path the bits came out of is: the place of the last zero. Nothing when no zero
// came out (TDO stuck high, or a path longer than the pattern).
std::optional<std::uint32_t> measured_ir_path_length(const std::vector<bool>& tdo);

struct IrPathMismatch {
    enum class Kind { Length, Capture };
    Kind kind = Kind::Length;
    std::optional<std::uint32_t> measured;  // Length: the path's length, when a zero came out
    std::size_t tap = 0;                    // Capture: 1-based from the TDI end

    bool operator==(const IrPathMismatch&) const = default;
};

// Nothing when the bits that came out of ir_path_pattern(sum of ir_lengths) agree with
// `ir_lengths` (from the TDI end): the path's length, then each TAP's capture ending in 01.
std::optional<IrPathMismatch> check_ir_path(const std::vector<bool>& tdo, std::span<const std::uint32_t> ir_lengths);

// "The instruction registers measure 13 bits in all where the given lengths add up to 14", or
// "TAP 1's instruction register does not capture 01 in its low bits: its length of 4 is wrong".
std::string ir_path_mismatch_text(const IrPathMismatch& mismatch, std::span<const std::uint32_t> ir_lengths);

// What is wrong with the lengths a capture was handed for a chain of `tap_count` TAPs whose
// `target` has a `target_ir_length`-bit IR by its BSDL; nothing when they can be checked against
// the cable. `missing`: not one length per TAP, so some TAP's length is unknown.
struct GivenLengthsComplaint {
    bool missing = false;
    std::string text;
};
std::optional<GivenLengthsComplaint> given_lengths_complaint(std::size_t tap_count, std::span<const std::uint32_t> ir_lengths,
                                                             std::size_t target, std::uint32_t target_ir_length);

// Register bytes (bit k = bit k%8 of byte k/8) as `bits` booleans, and back.
std::vector<bool> bits_of(std::span<const std::uint8_t> bytes, std::size_t bits);
std::vector<std::uint8_t> bytes_of(const std::vector<bool>& bits);

}  // namespace qv::backends::tap_chain
