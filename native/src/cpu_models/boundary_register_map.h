#pragma once
// Mapping a CPU BSDL's boundary-register cells onto its declared ports. Only safe capture cells
// count (input, observe and bidirectional cells of types BC_1, BC_2, BC_4 and BC_7), and each
// observed pin must be captured by exactly one cell or by one BC_2 input cell with three BC_4
// observe-only cells beside it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cpu_models/cpu_bsdl_error.h"
#include "cpu_models/entity_ports.h"

namespace qv::cpu_models {

inline constexpr std::size_t kMaxObservableIo = 3'200;
inline constexpr std::size_t kMaxObservableNameBytes = 4'194'304;

// One observable pin: its port reference without white space, as first written (PA(3),
// RESET_N), and the cell whose captured bit gives its level.
struct CpuObservableIo {
    std::string name;
    std::uint32_t cell = 0;
    bool operator==(const CpuObservableIo&) const = default;
};

// The observable pins sorted by cell, from the BOUNDARY_REGISTER value, whose cells must be
// numbered exactly 0 to `bsr_len` - 1.
Result<std::vector<CpuObservableIo>, CpuBsdlError> map_boundary_register(std::string_view value, std::uint32_t bsr_len,
                                                                        const CpuBsdlPortList& ports);

}  // namespace qv::cpu_models
