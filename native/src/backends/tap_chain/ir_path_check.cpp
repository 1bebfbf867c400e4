/*
 * Builds the bit pattern that measures a chain's IR path and judges what comes back. check_ir_path
 * compares the total length first and the captures only once that agrees; ir_path_mismatch_text
 * then words its finding. given_lengths_complaint works without any cable data, from counts and
 * the target's length alone.
 */
#include "backends/tap_chain/ir_path_check.h"

#include <numeric>

namespace qv::backends::tap_chain {

IrPathPattern ir_path_pattern(std::uint32_t total_ir_length) {
    const std::size_t length = static_cast<std::size_t>(total_ir_length) + kIrPathMargin;
    // For 14 IR bits the pattern is 78 long: the zero enters at place 0, is expected out at place
    // 14, and places 14 to 77 are compared.
    IrPathPattern pattern{std::vector<bool>(length, true), std::vector<bool>(length, true), std::vector<bool>(length, false)};
    pattern.tdi[0] = false;
    pattern.tdo[total_ir_length] = false;
    for (std::size_t i = total_ir_length; i < length; ++i) pattern.mask[i] = true;
    return pattern;
}

std::optional<std::uint32_t> measured_ir_path_length(const std::vector<bool>& tdo) {
    // Searched from the end because the captures hold zeros of their own, while only ones follow
    // the marker zero.
    for (std::size_t i = tdo.size(); i-- > 0;)
        if (!tdo[i]) return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

std::optional<IrPathMismatch> check_ir_path(const std::vector<bool>& tdo, std::span<const std::uint32_t> ir_lengths) {
    // Summed in 64 bits, so large 32-bit lengths cannot wrap round to a total that happens to
    // match.
    const std::uint64_t total = std::accumulate(ir_lengths.begin(), ir_lengths.end(), std::uint64_t{0});
    const auto measured = measured_ir_path_length(tdo);
    // Past this line tdo has a zero at index `total`, so the capture reads below stay inside it.
    if (!measured || *measured != total) return IrPathMismatch{IrPathMismatch::Kind::Length, measured, 0};
    std::size_t offset = 0;
    for (std::size_t i = ir_lengths.size(); i-- > 0;) {  // the TDO end's IR comes out first
        // The length test comes first because a capture needs two bits, 1 and then 0. This catches
        // a wrong split of a right total: if the IRs are really {5, 4} but given as {4, 5}, the
        // second step reads place 5 instead of 4, finds the capture's 0 there, and blames TAP 1.
        if (ir_lengths[i] < 2 || !tdo[offset] || tdo[offset + 1]) return IrPathMismatch{IrPathMismatch::Kind::Capture, std::nullopt, i + 1};
        offset += ir_lengths[i];
    }
    return std::nullopt;
}

std::string ir_path_mismatch_text(const IrPathMismatch& mismatch, std::span<const std::uint32_t> ir_lengths) {
    if (mismatch.kind == IrPathMismatch::Kind::Capture) {
        // A TAP number outside the list, such as the default 0, prints a length of 0 instead of
        // indexing out of range.
        const std::uint32_t length = mismatch.tap >= 1 && mismatch.tap <= ir_lengths.size() ? ir_lengths[mismatch.tap - 1] : 0;
        return "TAP " + std::to_string(mismatch.tap) + "'s instruction register does not capture 01 in its low bits: its length of " +
               std::to_string(length) + " is wrong";
    }
    const std::uint64_t total = std::accumulate(ir_lengths.begin(), ir_lengths.end(), std::uint64_t{0});
    const std::string given = "the given lengths add up to " + std::to_string(total);
    if (!mismatch.measured) return "No instruction-register path came back from the cable (TDO stuck high, or longer than " +
                                   std::to_string(total + kIrPathMargin) + " bits) where " + given;
    return "The instruction registers measure " + std::to_string(*mismatch.measured) + " bits in all where " + given;
}

std::vector<bool> bits_of(std::span<const std::uint8_t> bytes, std::size_t bits) {
    std::vector<bool> out(bits, false);
    // Missing bytes read as false and surplus ones are ignored, so the result has exactly `bits`
    // elements.
    for (std::size_t k = 0; k < bits && k / 8 < bytes.size(); ++k) out[k] = ((bytes[k / 8] >> (k % 8)) & 1) != 0;
    return out;
}

std::vector<std::uint8_t> bytes_of(const std::vector<bool>& bits) {
    // Rounded up to whole bytes: 13 bits take two, and the three unused high bits of the last stay
    // 0.
    std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
    for (std::size_t k = 0; k < bits.size(); ++k)
        if (bits[k]) out[k / 8] = static_cast<std::uint8_t>(out[k / 8] | (1u << (k % 8)));
    return out;
}

std::optional<GivenLengthsComplaint> given_lengths_complaint(std::size_t tap_count, std::span<const std::uint32_t> ir_lengths,
                                                             std::size_t target, std::uint32_t target_ir_length) {
    // Must come before the length comparison, which indexes by `target`. An empty chain is also
    // refused here, since no index is below 0.
    if (ir_lengths.size() != tap_count || target >= ir_lengths.size())
        return GivenLengthsComplaint{true, "The chain has " + std::to_string(tap_count) + " TAPs; " +
                                               std::to_string(ir_lengths.size()) + " instruction-register lengths were named."};
    if (ir_lengths[target] != target_ir_length)
        return GivenLengthsComplaint{false, "TAP " + std::to_string(target + 1) + " is given an IR of " +
                                                std::to_string(ir_lengths[target]) + " bits where its BSDL has " +
                                                std::to_string(target_ir_length) + "."};
    return std::nullopt;
}

}  // namespace qv::backends::tap_chain
