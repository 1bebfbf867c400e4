/*
 * Builds the list of identifiable TAPs from the loaded device models and looks up a chain's IDCODE
 * in it. A loaded model wins over the built-in kinds, and among models the first match in list
 * order wins.
 */
#include "backends/known_taps.h"

#include "backends/device_identity.h"
#include "backends/tap_chain/known_taps.h"

namespace qv::backends {

std::vector<KnownTap> known_taps(std::span<const model::JtagDevice> models) {
    std::vector<KnownTap> taps;
    for (const model::JtagDevice& device : models) {
        if (device.ir_length == 0) continue;
        DeviceIdentity identity = device_identity(device);
        // Without an IDCODE or a pattern, identify_tap would have nothing to compare.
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
    const tap_chain::KnownTapKind* kind = tap_chain::known_tap_kind(idcode);
    // A kind without a fixed length counts as unknown, because TapFacts has to carry a usable
    // length.
    if (!kind || !kind->ir_length) return std::nullopt;
    return TapFacts{std::string(kind->name), *kind->ir_length, kind->processor_debug_port};
}

}  // namespace qv::backends
