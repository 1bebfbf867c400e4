#pragma once
// The identity checks applied to a device model from its BSDL.

#include "common/result.h"
#include "device/jtag_device.h"
#include "hardware/chain_report.h"

namespace qv::hardware {

DeviceIdentity device_identity(const JtagDevice& device);

Result<IdcodeComparison, std::string> check_capture_target_in_chain(const JtagDevice& device,
                                                                   const ChainScanReport& report);

// True when some pin carries a user-given name.
bool any_pin_named(const JtagDevice& device);

}  // namespace qv::hardware
