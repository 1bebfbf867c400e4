#pragma once
// The identity checks applied to a device model from its BSDL.

#include "base/result.h"
#include "model/jtag_device.h"
#include "backends/chain_report.h"

namespace qv::backends {

DeviceIdentity device_identity(const model::JtagDevice& device);

Result<IdcodeComparison, std::string> check_capture_target_in_chain(const model::JtagDevice& device,
                                                                   const ChainScanReport& report);

// True when some pin carries a user-given name.
bool any_pin_named(const model::JtagDevice& device);

}  // namespace qv::backends