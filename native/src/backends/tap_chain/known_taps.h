#pragma once
// TAPs this program knows by their IDCODE alone: a name for the chain listing and, where the
// kind fixes it, the instruction-register length, so such a TAP needs no BSDL. Every backend that
// declares or checks a chain reads this one table.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qv::backends::tap_chain {

struct KnownTapKind {
    std::uint32_t value = 0;  // the IDCODE bits under `mask`
    std::uint32_t mask = 0;
    std::string_view name;    // as the chain listing shows it
    std::optional<std::uint32_t> ir_length;
    bool processor_debug_port = false;  // an ARM debug port: never a boundary-scan target
};

// Most specific rows first.
std::span<const KnownTapKind> known_tap_kinds();

// The first row `idcode` matches; nothing for an IDCODE no row knows.
const KnownTapKind* known_tap_kind(std::uint32_t idcode);

}  // namespace qv::backends::tap_chain
