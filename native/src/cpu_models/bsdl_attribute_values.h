#pragma once
// Reading the value of one BSDL attribute statement strictly: string literals joined by '&',
// plain decimals, the instruction-capture pattern and the IDCODE rule. A value that would need
// repair is refused with the kind the caller names or the attribute's own kind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cpu_models/bsdl_lexis.h"
#include "cpu_models/cpu_bsdl_error.h"

namespace qv::cpu_models {

// One accepted IDCODE: it matches when it agrees with `value` on every bit set in `mask`.
struct CpuIdcodePattern {
    std::uint32_t value = 0;  // bits written as "1"
    std::uint32_t mask = 0;   // bits written as "0" or "1"; "X" leaves a bit free
    bool operator==(const CpuIdcodePattern&) const = default;
};

enum class CpuIdcodeRuleKind : std::uint8_t {
    SingleTap,  // one TAP; its IDCODE matches any one of 1 to 64 patterns
    Composite,  // a chain of 2 to 64 TAPs, one pattern per TAP in the order written
};

struct CpuIdcodeRule {
    CpuIdcodeRuleKind kind = CpuIdcodeRuleKind::SingleTap;
    std::vector<CpuIdcodePattern> entries;
};

// The instruction register's captured pattern, each vector of the register's length.
struct CpuCapturePattern {
    CpuBitVector value_bits;  // "1"
    CpuBitVector care_bits;   // "0" or "1"
};

inline constexpr std::size_t kMaxInstructionListBytes = 262'144;
inline constexpr std::size_t kMaxCapturePatternBytes = 1'024;
inline constexpr std::size_t kMaxIdcodeRegisterBytes = 2'112;

// The contents of one or more string literals joined by '&', which must hold 1 to `max_bytes`.
Result<std::string, CpuBsdlError> concat_bsdl_strings(std::string_view value, std::size_t max_bytes,
                                                      CpuBsdlError error);

// One or more ASCII digits (leading zeros allowed, nothing else) that fit 32 bits.
Result<std::uint32_t, CpuBsdlError> parse_bsdl_decimal(std::string_view value, CpuBsdlError error);

// No pattern when the attribute is absent; otherwise exactly `ir_len` of "0", "1", "X", "x".
Result<std::optional<CpuCapturePattern>, CpuBsdlError> parse_instruction_capture(std::optional<std::string_view> value,
                                                                                  std::uint32_t ir_len);

// Comma-separated 32-bit alternatives (one TAP), or 32-bit records back to back (a chain).
Result<CpuIdcodeRule, CpuBsdlError> parse_idcode_rule(std::string_view value);

}  // namespace qv::cpu_models
