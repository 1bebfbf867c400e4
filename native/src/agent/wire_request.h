#pragma once
// WireRequest: the board-control request an agent sends, read from its JSON body. An object
// {"action": ..., "control": ...} or an array ["write_control", 5]; every other member or
// element is refused, and the control byte must be a plain integer 0..255.

#include "base/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace qv::agent {

enum class WireAction : std::uint8_t { Initialize, Reinitialize, Recover, ReadStatus, WriteControl, ClearErrors };

struct WireRequest {
    WireAction action = WireAction::ReadStatus;
    std::uint8_t control = 0;  // WriteControl only
    bool operator==(const WireRequest&) const = default;
};

// The reason is one line for diagnostics; callers answer with their own fixed text.
Result<WireRequest, std::string> read_wire_request(const nlohmann::ordered_json& value);

}  // namespace qv::agent
