#include "backends/known_taps.h"

#include "backends/device_identity.h"

namespace qv::backends {
namespace {

// ARM's JEDEC code (0x23B) in bits 11..1 and a JTAG-DP part number 0xBA0x; any version.
constexpr std::uint32_t kArmJtagDpMask = 0x0FF00FFFu;
constexpr std::uint32_t kArmJtagDpValue = 0x0BA00477u;
constexpr std::uint32_t kArmJtagDpIrLength = 4;

}  // namespace

std::vector<KnownTap> known_taps(std::span<const model::JtagDevice> models) {
    std::vector<KnownTap> taps;
    for (const model::JtagDevice& device : models) {
        if (device.ir_length == 0) continue;
        DeviceIdentity identity = device_identity(device);
        if (!identity.idcode && identity.idcode_patterns.empty()) continue;
        taps.push_back(KnownTap{std::move(identity), device.ir_length});
    }
    return taps;
}

std::optional<TapFacts> identify_tap(std::uint32_t idcode, std::span<const KnownTap> loaded) {
    const std::string physical = format_idcode(idcode);
    for (const KnownTap& tap : loaded) {
        const auto compared = compare_identity_with_idcode(tap.identity, physical);
        if (compared && compared->matches) return TapFacts{tap.identity.name, tap.ir_length, false};
    }
    if ((idcode & kArmJtagDpMask) == kArmJtagDpValue) return TapFacts{"ARM JTAG debug port", kArmJtagDpIrLength, true};
    return std::nullopt;
}

}  // namespace qv::backends
