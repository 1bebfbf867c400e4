/*
 * Checks a device before a capture and prepares the data for its scans. The instruction check
 * compares the opcode text with the stored value and sorts the result into a state. Pins that
 * cannot be watched are hidden in the device itself, and the list of observable pins is then drawn
 * from what is still visible, so hiding has to come first. The set-up packs the instruction and an
 * all-zero register fill into bytes.
 */
#include "capture/scan_start_rules.h"

namespace qv::capture {

std::optional<std::uint64_t> parse_binary_opcode(std::string_view text) {
    // A minus sign needs no case of its own beyond this one: "-1" fails in the loop as a character
    // other than 0 or 1.
    if (text.empty() || text == "+" || text == "-") return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c != '0' && c != '1') return std::nullopt;
        // Tests the top bit before the shift, so leading zeros never count against the 64 bits.
        if ((value >> 63) != 0) return std::nullopt;  // one more digit would overflow
        value = (value << 1) | static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

bool sample_opcode_agrees(const model::JtagInstruction& instruction) {
    const auto parsed = parse_binary_opcode(instruction.opcode);
    return parsed && *parsed == instruction.value;
}

SampleInstructionState sample_instruction_state(const model::JtagDevice& device) {
    // The first failing check decides, so a device whose opcode disagrees is Inconsistent even
    // when it also needs review.
    if (!device.sample_instruction) return SampleInstructionState::Missing;
    if (!sample_opcode_agrees(*device.sample_instruction)) return SampleInstructionState::Inconsistent;
    if (device.sample_needs_review) return SampleInstructionState::Unreviewed;
    return SampleInstructionState::Ready;
}

namespace {
bool is_signal_direction(model::PinDirection d) {
    return d == model::PinDirection::Input || d == model::PinDirection::Output || d == model::PinDirection::Bidir ||
           d == model::PinDirection::Clock || d == model::PinDirection::Z;
}
}  // namespace

bool pin_is_observable(const model::Pin& pin) {
    return pin.visible && is_signal_direction(pin.direction) && pin.bsr_cell.has_value();
}

std::size_t hide_unobservable_pins(model::JtagDevice& device) {
    std::size_t hidden = 0;
    for (model::Pin& pin : device.pins) {
        // Pins already hidden are not counted, so a second call on the same device returns 0.
        if (!pin.visible || !is_signal_direction(pin.direction)) continue;
        // Such a pin has a cell and would pass pin_is_observable; clearing `visible` is what keeps
        // it out of the list.
        const bool output_cell_on_input = pin.bsr_function && *pin.bsr_function == "output" &&
                                          (pin.direction == model::PinDirection::Input || pin.direction == model::PinDirection::Z);
        if (!pin.bsr_cell || output_cell_on_input) {
            pin.visible = false;
            ++hidden;
        }
    }
    return hidden;
}

std::vector<std::size_t> observable_pins(const model::JtagDevice& device) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < device.pins.size(); ++i)
        if (pin_is_observable(device.pins[i])) out.push_back(i);
    return out;
}

backends::ScanSetup build_scan_setup(const model::JtagDevice& device, std::uint64_t scans_per_batch, std::uint64_t raw_buffer) {
    backends::ScanSetup setup;
    setup.ir_length = device.ir_length;
    // A device without a register length gets 0 here and so an empty fill.
    setup.dr_length = device.bsr_length.value_or(0);
    setup.ir_bytes.assign((static_cast<std::size_t>(setup.ir_length) + 7) / 8, 0);
    const std::uint64_t value = device.sample_instruction ? device.sample_instruction->value : 0;
    // For ir_length 10 and value 0x155 there are two bytes, 0x55 and 0x01. Stopping at 8 also
    // keeps the shift below 64 bits.
    for (std::size_t i = 0; i < setup.ir_bytes.size() && i < 8; ++i)
        setup.ir_bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    setup.dr_fill.assign((static_cast<std::size_t>(setup.dr_length) + 7) / 8, 0);
    setup.scans_per_batch = scans_per_batch;
    setup.raw_buffer = raw_buffer;
    return setup;
}

}  // namespace qv::capture
