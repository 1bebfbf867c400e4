#pragma once
// One board-control action from start to end: the process-wide transport lock (taken by
// try-lock), the adapter and session checks, the plan, one bounded quartus_stp run and the
// judgement of its output. An outcome that may be unknown stays pending; only a read-only
// recover settles it.

#include "backends/adapter_descriptor.h"
#include "base/result.h"
#include "board/de1/de1_session.h"
#include "board/de1_preflight.h"
#include "platform/clock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qv::board::de1 {

// Where the runner finds the cables and quartus_stp; tests give their own.
struct De1Tools {
    std::function<std::vector<backends::AdapterDescriptor>()> adapters;
    std::function<Result<std::filesystem::path, std::string>()> quartus_stp;
};
De1Tools system_de1_tools();

Result<De1ControlAck, std::string> run_de1_control(De1Session& session, const De1TransportSelection& transport,
                                                   De1Action action, std::uint8_t control,
                                                   platform::MonotonicInstant deadline, const De1Tools& tools);

// The report's JSON object, keys sorted.
nlohmann::json serialize_de1_control_ack(const De1ControlAck& ack);

}  // namespace qv::board::de1
