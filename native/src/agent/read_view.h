#pragma once
// What read-only agent requests are answered from without waiting for a frame: an immutable view
// of the state they read, which the UI thread publishes each frame and again after every command
// that changed something, before that command's reply goes out. A client that reads right after
// its own change therefore sees the change. Commands the view does not answer go through the
// frame as before.

#include "agent/agent_command.h"
#include "agent/http/agent_reply.h"

#include <memory>
#include <mutex>
#include <optional>

namespace qv::agent {

class ReadView {
public:
    virtual ~ReadView() = default;
    // Any connection thread, at once: the reply the frame would give, or nothing when the command
    // changes state or reads what the view does not hold.
    virtual std::optional<http::AgentReply> answer(const AgentCommand& command) const = 0;
};

// The one published view; swapped whole, so a reader holds the view it took until it is done.
class ReadViewCell {
public:
    void publish(std::shared_ptr<const ReadView> view);
    std::shared_ptr<const ReadView> current() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const ReadView> view_;
};

}  // namespace qv::agent
