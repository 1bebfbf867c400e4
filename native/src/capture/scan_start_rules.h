#pragma once
// The device checks and set-up of a capture start: the SAMPLE opcode rule, which pins
// can be watched, and the register data handed to the scan worker.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "model/jtag_device.h"
#include "backends/scan_batch.h"

namespace qv::capture {

// The opcode as a binary number: non-empty, one optional leading "+", then only 0 and 1,
// at most 64 significant bits. A lone "+" or "-" fails.
std::optional<std::uint64_t> parse_binary_opcode(std::string_view text);

// Whether the SAMPLE opcode parses and equals the instruction's value.
bool sample_opcode_agrees(const model::JtagInstruction& instruction);

// How far a device's SAMPLE instruction can be trusted for a capture: a capture must never
// shift an instruction that might not be SAMPLE.
enum class SampleInstructionState : std::uint8_t {
    Missing,       // the device has no SAMPLE instruction
    Inconsistent,  // its opcode text is not a binary number, or differs from the stored value
    Unreviewed,    // consistent, but it came from a workspace file and nobody has confirmed it
    Ready,
};

SampleInstructionState sample_instruction_state(const model::JtagDevice& device);

// A visible signal pin with a capture cell.
bool pin_is_observable(const model::Pin& pin);

// Hides visible signal pins that cannot be watched (no cell, or an output-only cell on an
// input or z pin); returns how many were hidden.
std::size_t hide_unobservable_pins(model::JtagDevice& device);

// Ascending indices of the observable pins.
std::vector<std::size_t> observable_pins(const model::JtagDevice& device);

// SAMPLE value little-endian into ceil(ir/8) bytes (bytes past the eighth stay zero) and
// ceil(bsr/8) zero bytes of data-register fill.
backends::ScanSetup build_scan_setup(const model::JtagDevice& device, std::uint64_t scans_per_batch, std::uint64_t raw_buffer);

}  // namespace qv::capture