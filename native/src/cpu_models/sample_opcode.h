#pragma once
// The SAMPLE opcode of a CPU BSDL's instruction list. The list is read whole and strictly, and
// no instruction but SAMPLE (and a PRELOAD alias of the very same code) may decode to it, so a
// capture that loads it can only sample.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "cpu_models/bsdl_lexis.h"
#include "cpu_models/cpu_bsdl_error.h"

namespace qv::cpu_models {

inline constexpr std::size_t kMaxInstructionOpcodes = 4'096;

// The binary SAMPLE opcode as an `ir_len`-bit vector, or MissingSampleInstruction, or
// SampleOpcodeInvalid.
Result<CpuBitVector, CpuBsdlError> parse_sample_opcode(std::string_view value, std::uint32_t ir_len);

}  // namespace qv::cpu_models
