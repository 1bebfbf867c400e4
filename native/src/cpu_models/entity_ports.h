#pragma once
// The port clause of a CPU BSDL entity, read into the list of declared ports that the boundary
// register's cells are checked against.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cpu_models/cpu_bsdl_error.h"

namespace qv::cpu_models {

inline constexpr std::uint64_t kMaxDeclaredPortBits = 6'000;

enum class CpuPortKind : std::uint8_t { Scalar, Vector };

struct CpuBsdlPort {
    std::string name;  // a strict identifier
    CpuPortKind kind = CpuPortKind::Scalar;
    std::uint64_t low = 0;   // a vector's smaller bound
    std::uint64_t high = 0;  // a vector's larger bound
    bool io_role = true;     // false for a port of mode linkage
};

// The entity's ports sorted by folded name, and the bits they declare (linkage ports included).
// The names are zero-filled when the list goes.
struct CpuBsdlPortList {
    std::vector<CpuBsdlPort> ports;
    std::uint64_t port_bits = 0;

    CpuBsdlPortList() = default;
    CpuBsdlPortList(CpuBsdlPortList&& other) noexcept;
    CpuBsdlPortList& operator=(CpuBsdlPortList&& other) noexcept;
    ~CpuBsdlPortList();

    // The port of that name compared with ASCII letters folded, or null.
    const CpuBsdlPort* find(std::string_view name) const;

private:
    void wipe();
};

// Reads the one port clause of the entity region; `masked` and `unmasked` are the same region
// of the masked text (literals blanked) and of the text without comments.
Result<CpuBsdlPortList, CpuBsdlError> parse_cpu_bsdl_ports(std::string_view masked, std::string_view unmasked);

struct PortReference {
    std::string_view name;
    std::optional<std::uint64_t> index;
};

// NAME or NAME(INDEX), 1 to 256 ASCII bytes without white space; nothing when malformed.
std::optional<PortReference> parse_port_reference(std::string_view text);

}  // namespace qv::cpu_models
