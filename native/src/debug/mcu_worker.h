#pragma once
// The body of an MCU debug session's worker thread. It alone owns the probe and the attached
// target: it connects, reports the outcome once, then serves requests one at a time in arrival
// order until Close, until the UI side drops the request channel, or until the connection ends
// by itself (reported with its reason), and closes the target.

#include <chrono>
#include <string>

#include "debug/mcu_probe_library.h"
#include "platform/channel.h"

namespace qv::debug {

// How often an idle worker looks whether its connection has ended by itself.
inline constexpr std::chrono::milliseconds kMcuEndCheck{200};

void run_mcu_debug_worker(platform::Sender<McuSessionEvent> events, platform::Receiver<McuRequestEnvelope> requests,
                          DebugProbeEntry probe, std::string core_type, McuProbeLibrary library);

// The listed probe the worker opens for an entry: the first with the entry's USB IDs and serial
// number (the identifier is not compared), or nothing.
std::optional<DebugProbeEntry> find_listed_probe(const std::vector<DebugProbeEntry>& listed, const DebugProbeEntry& wanted);

}  // namespace qv::debug
