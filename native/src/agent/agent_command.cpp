/*
 * Looks up a command's name through its table row, so the text is kept in one place.
 */
#include "agent/agent_command.h"

#include "agent/command/command_table.h"

namespace qv::agent {

std::string_view command_name(const AgentCommand& command) { return command::row_of(command).name; }

}  // namespace qv::agent
