#pragma once
// The boundary register, instruction opcodes and IDCODE patterns of a BSDL file, given
// their meaning for the device model.

#include "base/result.h"
#include "model/jtag_device.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qv::formats::bsdl {

// One cell of BOUNDARY_REGISTER as written: its number and the comma-separated items
// between its parentheses, trimmed (cell type, port, function, safe value, and for drive
// cells control cell, disable value, disable result).
struct BsdlRawCell {
    std::uint32_t number = 0;
    std::vector<std::string> fields;
};

// Upper-case instruction name to opcode bits (don't-care bits read as 0).
using BsdlOpcodeTable = std::unordered_map<std::string, std::string>;

// Records on the pins their capture cell, drive cell and high-impedance control, and
// settles the direction of pins the port clause left open.
void apply_boundary_cells(std::vector<BsdlRawCell> cells, std::vector<model::Pin>& pins);

// The control of a drive cell, when its last three items name a known control cell, a
// disable value of 0 or 1 and a disable-result word.
std::optional<model::BsrHighImpedanceControl> parse_high_impedance_control(
    std::span<const std::string> fields, const std::unordered_set<std::uint32_t>& control_cells);

void insert_instruction_opcode(BsdlOpcodeTable& table, std::string_view name, std::string_view opcode);

// The first candidate present in the table with an opcode that reads as a base-2 number;
// the instruction keeps the candidate's spelling.
std::optional<model::JtagInstruction> find_instruction(const BsdlOpcodeTable& table,
                                                std::span<const std::string_view> candidates);

enum class IdcodePatternError { NotThirtyTwoBits, NoFixedLsb };
std::string_view idcode_pattern_error_text(IdcodePatternError error);

// A 32-character pattern of 0, 1 and X (most significant bit first) as value and mask.
Result<model::JtagIdcodePattern, IdcodePatternError> parse_idcode_pattern(std::string_view text);

}  // namespace qv::formats::bsdl