#pragma once
// One read of the DE1-SoC HPS debug port through the Quartus relay: IDCODE, CTRL/STAT and SELECT,
// nothing written. The job sends exactly one result and ends.

#include <optional>
#include <string>

#include "backends/cable_lease.h"
#include "base/result.h"
#include "board/hps/debug_port_access.h"
#include "platform/channel.h"

namespace qv::board::hps {

using HpsReadResult = Result<HpsDebugPortSnapshot, std::string>;

// The whole read on this thread: find quartus_stp, write and start the relay, wait for its ready
// line, read the snapshot, close the relay. `cable`: the Quartus cable name (none: the only one).
HpsReadResult read_hps_debug_port(const std::optional<std::string>& cable);

// The worker thread's body: the read, then the cable given back, then its one result on
// `result`, so whoever takes the result finds the cable free.
void hps_debug_read_job(std::optional<std::string> cable, backends::CableLeaseToken lease,
                        platform::OneshotSender<HpsReadResult> result);

}  // namespace qv::board::hps
