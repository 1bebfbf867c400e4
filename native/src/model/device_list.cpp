/*
 * Replaces or appends a device by a key the caller picks as a pointer to member.
 */
#include "model/device_list.h"

#include <algorithm>
#include <utility>

namespace qv::model {

std::size_t put_device(std::vector<JtagDevice>& devices, JtagDevice device, std::string JtagDevice::*key) {
    const auto same = std::find_if(devices.begin(), devices.end(),
                                   [&](const JtagDevice& listed) { return listed.*key == device.*key; });
    // Computed before push_back, which may invalidate `same`. Without a match it equals the old
    // size, the index the new device gets.
    const auto position = static_cast<std::size_t>(same - devices.begin());
    if (same == devices.end()) {
        devices.push_back(std::move(device));
    } else {
        *same = std::move(device);
    }
    return position;
}

}  // namespace qv::model
