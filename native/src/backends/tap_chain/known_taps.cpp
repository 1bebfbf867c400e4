#include "backends/tap_chain/known_taps.h"

#include <array>

namespace qv::backends::tap_chain {
namespace {

// ARM JTAG-DP IDCODEs: version in bits 31-28, part number 0xBA0x, designer ARM (0x23B). Every
// JTAG-DP has a 4-bit IR (ABORT, DPACC, APACC, IDCODE, BYPASS).
constexpr std::array kKinds = {
    // The Cyclone V / Arria V SoC's HPS debug port, named as Quartus lists it.
    KnownTapKind{0x4BA00477u, 0xFFFFFFFFu, "SOCVHPS", 4u, true},
    KnownTapKind{0x0BA00477u, 0x0FF00FFFu, "ARM JTAG debug port", 4u, true},
};

}  // namespace

std::span<const KnownTapKind> known_tap_kinds() { return kKinds; }

const KnownTapKind* known_tap_kind(std::uint32_t idcode) {
    for (const KnownTapKind& kind : kKinds)
        if ((idcode & kind.mask) == kind.value) return &kind;
    return nullptr;
}

}  // namespace qv::backends::tap_chain
