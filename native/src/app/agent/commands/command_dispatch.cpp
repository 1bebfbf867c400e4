// The agent command executor. Each command type has its handler, a `run` overload declared in
// command_handlers.h; the handler table below is built over the command variant in the command
// table's order (agent/command/command_table.h), so a command type without a handler does not
// compile.
#include "app/agent/commands/command_handlers.h"
#include "app/agent/agent_controller.h"
#include "app/agent/commands/command_roads.h"
#include "app/capture/capture_controller.h"

#include <array>
#include <concepts>

namespace qv::app {
namespace agent_commands {

namespace {

template <typename Command>
concept HasHandler = requires(const CommandTargets& to, const Command& command, const CommandCall& call) {
    { run(to, command, call) } -> std::same_as<AgentReply>;
};

using Handler = AgentReply (*)(const CommandTargets& to, const agent::AgentCommand& command, const CommandCall& call);

template <typename Command>
AgentReply handle(const CommandTargets& to, const agent::AgentCommand& command, const CommandCall& call) {
    return run(to, std::get<Command>(command), call);
}

template <typename Variant>
struct HandlerTable;

template <typename... Commands>
struct HandlerTable<std::variant<Commands...>> {
    static_assert((HasHandler<Commands> && ...),
                  "every agent command needs AgentReply run(const CommandTargets&, const Command&, const CommandCall&)");
    static constexpr std::array<Handler, sizeof...(Commands)> handlers{handle<Commands>...};
};

}  // namespace

BusyOperations busy_operations(const CommandTargets& to) {
    return to.capture.busy(to.roads.capture_roads().waveform_file_running());
}

}  // namespace agent_commands

bool AgentController::start_board_control(const agent::command::De1Control& control, agent::ReplySender reply,
                                          platform::MonotonicInstant deadline) {
    return agent_commands::start_de1_control(targets_, control, deadline, std::move(reply));
}

agent::http::AgentReply AgentController::execute(agent::AgentCommand command, platform::MonotonicInstant deadline) {
    using agent_commands::HandlerTable;
    const agent_commands::CommandCall call{deadline, *this};
    return HandlerTable<agent::AgentCommand>::handlers[command.index()](targets_, command, call);
}

}  // namespace qv::app
