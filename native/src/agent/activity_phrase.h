#pragma once
// The short English phrase that tells the engineer what an agent command is doing, as the
// Agent activity line and the Agent panel show it. Each command's row gives its phrase
// (agent/command/command_table.h); status queries have none.

#include "agent/agent_command.h"

#include <filesystem>
#include <optional>
#include <string>

namespace qv::agent {

std::optional<std::string> activity_phrase(const AgentCommand& command);

// The path's last named component as UTF-8 (invalid bytes become U+FFFD); nothing when the
// path has none (empty, a root, or ending in "..").
std::optional<std::string> final_file_name(const std::filesystem::path& path);

}  // namespace qv::agent
