#pragma once
// One read of the DE1-SoC HPS debug port through the Quartus relay: IDCODE, CTRL/STAT and SELECT,
// nothing written. The job sends exactly one result and ends.

#include <optional>
#include <string>

#include "base/result.h"
#include "board/hps/debug_port_access.h"
#include "platform/channel.h"

namespace qv::board::hps {

using HpsReadResult = Result<HpsDebugPortSnapshot, std::string>;

// The whole read on this thread: find quartus_stp, write and start the relay, wait for its ready
// line, read the snapshot, close the relay. `cable`: the Quartus cable name (none: the only one).
HpsReadResult read_hps_debug_port(const std::optional<std::string>& cable);

// The worker thread's body: the read, then its one result on `result`.
void hps_debug_read_job(std::optional<std::string> cable, platform::OneshotSender<HpsReadResult> result);

}  // namespace qv::board::hps
