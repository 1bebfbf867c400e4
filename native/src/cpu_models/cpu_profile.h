#pragma once
// What the strict CPU BSDL reader makes of a local CPU BSDL: the checked facts needed to sample
// that CPU's pins read-only. Whatever held a profile is zero-filled when it is dropped,
// replaced or moved from.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu_models/boundary_register_map.h"
#include "cpu_models/bsdl_attribute_values.h"
#include "cpu_models/bsdl_lexis.h"

namespace qv::cpu_models {

struct CpuProfile {
    CpuIdcodeRule id_rule;
    std::string source_file_name;  // empty as built; the import names the profile after its file
    std::string entity_name;       // as written in the BSDL
    CpuBitVector sample_opcode;    // ir_len bits, binary
    std::vector<CpuObservableIo> observable_io;             // 1 to 3,200 pins, sorted by cell
    std::optional<CpuCapturePattern> instruction_capture;  // absent when the BSDL has none
    std::uint64_t port_bits = 0;                            // declared port bits of all roles
    std::uint32_t ir_len = 0;                               // 2 to 1,024
    std::uint32_t bsr_len = 0;                              // 1 to 1,048,576
    bool has_compliance_patterns = false;

    CpuProfile() = default;
    CpuProfile(const CpuProfile&) = default;
    CpuProfile& operator=(const CpuProfile& other);
    CpuProfile(CpuProfile&& other) noexcept;
    CpuProfile& operator=(CpuProfile&& other) noexcept;
    ~CpuProfile();

    // Zero-fills every text, entry, opcode and capture byte, pin, number and flag.
    void wipe();
};

// Zero-fills the whole storage of `text` (its spare capacity too), then holds a copy of
// `replacement`.
void replace_text_zeroizing(std::string& text, std::string_view replacement);

}  // namespace qv::cpu_models
