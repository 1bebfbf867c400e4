#pragma once
// Whether the IDCODEs read from the chain belong to a CPU BSDL's IDCODE rule, and the one-line
// text of such a list.

#include "cpu_models/bsdl_attribute_values.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace qv::app {

// SingleTap: exactly one IDCODE read, and any pattern fits it. Composite: as many IDCODEs as
// records, and every record gets an IDCODE of its own that fits it, in whatever TDO order.
bool profile_matches_chain(const cpu_models::CpuIdcodeRule& rule, std::span<const std::uint32_t> observed);

// The IDCODE a matching single-TAP rule is paired with: the one read; nothing for a composite
// rule or any other count.
std::optional<std::uint32_t> single_tap_pairing(const cpu_models::CpuIdcodeRule& rule, std::span<const std::uint32_t> observed);

// "TAP1=0x4BA00477, TAP2=0x02D120DD" (nearest TDO first); "none" for an empty list.
std::string format_idcode_list(std::span<const std::uint32_t> idcodes);

}  // namespace qv::app
