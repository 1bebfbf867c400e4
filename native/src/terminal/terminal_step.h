#pragma once
// One step of a macro or an agent workflow, and the step runner's messages to the UI thread.

#include <cstdint>
#include <string>
#include <variant>

namespace qv::terminal {

struct SendStep {
    std::string text;
    bool newline = false;  // append CR LF
    bool operator==(const SendStep&) const = default;
};
struct DelayStep {
    std::uint64_t milliseconds = 0;
    bool operator==(const DelayStep&) const = default;
};
struct ExpectStep {
    std::uint64_t timeout_ms = 0;
    std::string text;  // the pattern, never empty
    bool operator==(const ExpectStep&) const = default;
};
struct MessageStep {
    std::string text;  // for the activity log, data level
    bool operator==(const MessageStep&) const = default;
};
struct EndStep {
    bool operator==(const EndStep&) const = default;
};

using TerminalStep = std::variant<SendStep, DelayStep, ExpectStep, MessageStep, EndStep>;

namespace run_event {
struct Progress {
    std::uint64_t step = 0;
    std::uint64_t count = 0;
};
struct Sent {
    std::string text;  // without the line end
};
struct Log {
    std::string text;
};
struct Failed {
    std::string message;
    std::string code;  // "send_failed", "expect_timeout"
    std::uint64_t step = 0;
};
struct Finished {};
}  // namespace run_event

using TerminalRunEvent = std::variant<run_event::Progress, run_event::Sent, run_event::Log, run_event::Failed, run_event::Finished>;

}  // namespace qv::terminal
