/*
 * Answers the log command with the newest entries as JSON. run() passes the whole live log, while
 * logs_reply() also accepts just a tail of it, which is why the total is a separate argument.
 */
#include "app/agent/commands/command_handlers.h"
#include "app/shared_services.h"


#include <algorithm>

namespace qv::app {
namespace agent_commands {
namespace {

// The route already keeps the limit in range; a command built elsewhere is held to it too.
constexpr std::uint64_t kMinLogLimit = 1;
constexpr std::uint64_t kMaxLogLimit = 1000;

nlohmann::json log_entry_json(const activity::ActivityLogEntry& entry) {
    return {{"level", std::string(activity::activity_level_name(entry.level))},
            {"message", entry.message},
            {"sequence", entry.sequence},
            {"timestamp", entry.time_text}};
}

}  // namespace

AgentReply logs_reply(std::span<const activity::ActivityLogEntry> newest, std::size_t total, const command::Logs& logs) {
    const std::uint64_t limit = std::clamp(logs.limit, kMinLogLimit, kMaxLogLimit);
    // Skips the older entries and keeps the order: with 250 entries and a limit of 100, first is
    // 150 and entries 150 to 249 are listed. A limit of 0 is raised to 1, and a log shorter than
    // the limit is listed whole.
    const std::size_t first = newest.size() > limit ? newest.size() - static_cast<std::size_t>(limit) : 0;
    nlohmann::json listed = nlohmann::json::array();
    for (std::size_t i = first; i < newest.size(); ++i) listed.push_back(log_entry_json(newest[i]));
    const std::size_t returned = listed.size();
    return {200, {{"ok", true}, {"logs", std::move(listed)}, {"returned", returned}, {"total", total}}};
}

AgentReply run(const CommandTargets& to, const command::Logs& logs, const CommandCall&) {
    const auto& entries = to.services.activity().activity_log.entries;
    return logs_reply(entries, entries.size(), logs);
}

}  // namespace agent_commands
}  // namespace qv::app
