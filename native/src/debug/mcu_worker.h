#pragma once
// The body of an MCU debug session's worker thread. It alone owns the probe and the attached
// target: it connects, reports the outcome once, then serves requests one at a time in arrival
// order until Close or until the UI side drops the request channel, and closes the target.

#include <string>

#include "debug/mcu_probe_library.h"
#include "platform/channel.h"

namespace qv::debug {

void run_mcu_debug_worker(platform::Sender<McuConnectOutcome> events, platform::Receiver<McuRequestEnvelope> requests,
                          DebugProbeEntry probe, std::string core_type, McuProbeLibrary library);

// The listed probe the worker opens for an entry: the first with the entry's USB IDs and serial
// number (the identifier is not compared), or nothing.
std::optional<DebugProbeEntry> find_listed_probe(const std::vector<DebugProbeEntry>& listed, const DebugProbeEntry& wanted);

}  // namespace qv::debug
