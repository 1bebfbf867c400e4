#pragma once
// What the UI thread and an MCU debug worker say to each other: one request at a time, each with
// its own one-slot reply channel, and one connect outcome on the session's event channel.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/channel.h"

namespace qv::debug {

// The run state of core 0, as one byte. A reply never carries NotRead: it marks a state not read
// since the last connect or disconnect.
enum class McuCoreState : std::uint8_t { Running = 0, Halted = 1, Sleeping = 2, LockedUp = 3, Unknown = 4, NotRead = 5 };

namespace mcu_requests {
struct ReadCoreState {};
struct ReadMemory {
    std::uint64_t address = 0;  // byte address
    std::uint64_t count = 0;    // 32-bit words
};
struct Close {};
}  // namespace mcu_requests

using McuRequest = std::variant<mcu_requests::ReadCoreState, mcu_requests::ReadMemory, mcu_requests::Close>;

namespace mcu_replies {
struct CoreState {
    McuCoreState state = McuCoreState::Unknown;
};
struct Memory {
    std::vector<std::uint32_t> words;  // the first from the requested address
};
struct Error {
    std::string text;  // the debug-probe library's text, shown unchanged
};
}  // namespace mcu_replies

using McuReply = std::variant<mcu_replies::CoreState, mcu_replies::Memory, mcu_replies::Error>;

struct McuRequestEnvelope {
    McuRequest request;
    platform::OneshotSender<McuReply> reply;
};

// The worker's first message on the event channel: the attached target's core count, or why the
// connect failed.
struct McuConnectOutcome {
    bool connected = false;
    std::size_t cores = 0;
    std::string error;
};

// The worker's last message after a connect: the connection ended by itself, and why.
struct McuSessionEnded {
    std::string reason;
};

using McuSessionEvent = std::variant<McuConnectOutcome, McuSessionEnded>;

}  // namespace qv::debug
