/*
 * Copies the identity fields of a device model into a DeviceIdentity, so the chain check written
 * for that type also serves models.
 */
#include "backends/device_identity.h"

namespace qv::backends {

DeviceIdentity device_identity(const model::JtagDevice& device) {
    DeviceIdentity identity{device.name, device.idcode, device.idcode_mask, {}};
    for (const model::JtagIdcodePattern& pattern : device.idcode_patterns) {
        identity.idcode_patterns.push_back(IdcodePatternRef{pattern.value, pattern.mask});
    }
    return identity;
}

Result<IdcodeComparison, std::string> check_capture_target_in_chain(const model::JtagDevice& device,
                                                                   const ChainScanReport& report) {
    // The DeviceIdentity argument selects the other overload, so this does not call itself.
    return check_capture_target_in_chain(device_identity(device), report);
}

bool any_pin_named(const model::JtagDevice& device) {
    // A device without pins gives false.
    for (const model::Pin& pin : device.pins) {
        if (pin.custom_name) return true;
    }
    return false;
}

}  // namespace qv::backends
