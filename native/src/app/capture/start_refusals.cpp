/*
 * Both checks read nothing but the device model and change nothing. Each returns at its first
 * failing condition, so the order of the tests decides which reason the user sees, and an empty
 * result lets the start go on. begin_scan_start asks about the instruction first and the register
 * second.
 */
#include "app/capture/start_refusals.h"

#include "capture/scan_start_rules.h"

namespace qv::app {

std::optional<backends::CaptureStartError> sample_refusal(const model::JtagDevice& device) {
    using Kind = backends::CaptureStartErrorKind;
    switch (capture::sample_instruction_state(device)) {
        case capture::SampleInstructionState::Missing: return backends::CaptureStartError(Kind::NoSampleInstruction);
        case capture::SampleInstructionState::Inconsistent: return backends::CaptureStartError(Kind::SampleOpcodeMismatch);
        case capture::SampleInstructionState::Unreviewed: return backends::CaptureStartError(Kind::SampleUnreviewed);
        case capture::SampleInstructionState::Ready: break;
    }
    return std::nullopt;
}

std::optional<backends::CaptureStartError> register_refusal(const model::JtagDevice& device) {
    using Kind = backends::CaptureStartErrorKind;
    // Tested before the missing length: a device with an unusable length and no bsr_length is
    // reported as too long, with its value, not as lacking one.
    if (device.unusable_bsr_length) return backends::CaptureStartError(Kind::BoundaryLengthTooLong, *device.unusable_bsr_length);
    if (!device.bsr_length) return backends::CaptureStartError(Kind::NoBoundaryLength);
    if (device.ir_length == 0 || *device.bsr_length == 0) return backends::CaptureStartError(Kind::ZeroRegisterLength);
    std::optional<std::uint32_t> highest;
    // Empty cells are skipped; if no pin names a cell, highest stays empty and the comparison
    // below is passed over.
    const auto note = [&](std::optional<std::uint32_t> cell) {
        if (cell && (!highest || *cell > *highest)) highest = cell;
    };
    for (const model::Pin& pin : device.pins) {
        note(pin.bsr_cell);
        note(pin.bsr_output_cell);
        if (pin.bsr_high_impedance) note(pin.bsr_high_impedance->control_cell);
    }
    // Cells count from 0, so with 100 bits cell 99 passes and cell 100 is refused as needing 101.
    // The sum is 64-bit so the largest 32-bit cell number cannot wrap to 0.
    if (highest && *highest >= *device.bsr_length)
        return backends::CaptureStartError(Kind::BoundaryShorterThanCells,
                                           std::to_string(*device.bsr_length) + " bits, but cell " + std::to_string(*highest) +
                                               " needs " + std::to_string(std::uint64_t{*highest} + 1));
    return std::nullopt;
}

}  // namespace qv::app
