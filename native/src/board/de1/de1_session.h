#pragma once
// What the host remembers of its board-control session (in memory only, one per application),
// the acknowledgement an action reports, and the drawing of never-repeated 64-bit tags.

#include "base/result.h"
#include "board/de1/session_frame.h"
#include "board/de1_preflight.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

namespace qv::board::de1 {

enum class De1Action : std::uint8_t { Initialize, Reinitialize, Recover, ReadStatus, WriteControl, ClearErrors };

// At most this many tags are ever handed out.
inline constexpr std::size_t kTagBudget = 262'144;
// The control byte the design holds after a settled initialize.
inline constexpr std::uint8_t kControlAfterInitialize = 0xE3;

struct De1Session {
    std::optional<De1TransportSelection> binding;  // present once an initialize was prepared
    std::optional<SessionFrame> pending;           // the request whose outcome is not settled
    std::unordered_set<std::uint64_t> used_tags;   // only grows
    std::uint64_t session = 0;
    std::uint32_t sequence = 0;  // the last confirmed command sequence
    bool confirmed = false;
    bool unknown_after_launch = false;  // the tool run for `pending` was started
    std::uint8_t owned_control = 0;
};

struct De1ControlAck {
    std::string action;
    std::string session;  // 16 upper-case hexadecimal digits
    std::uint32_t sequence = 0;
    std::uint32_t result = 0;
    bool protocol_acknowledged = true;
    bool transport_healthy = false;
    std::optional<bool> clear_effective;
    std::optional<StatusSnapshot> snapshot;
    std::optional<std::uint8_t> acknowledged_control;
    bool recovered = false;
    std::optional<std::string> selected_adapter_serial;
};

// Fills the buffer from a random source; false when the source cannot deliver.
using RandomFill = bool (*)(std::span<unsigned char>);

// A fresh nonzero tag never drawn before, recorded in `used_tags`; a failed draw leaves the set
// as it was.
Result<std::uint64_t, std::string> new_de1_session_tag(De1Session& session);
Result<std::uint64_t, std::string> new_de1_session_tag(De1Session& session, RandomFill random);

}  // namespace qv::board::de1
