/*
 * Words an agent command for display, taking the phrase from the command's table row, and extracts
 * a path's last name.
 */
#include "agent/activity_phrase.h"

#include "agent/command/command_table.h"
#include "base/utf8.h"

namespace qv::agent {

std::optional<std::string> final_file_name(const std::filesystem::path& path) {
    // Trailing separators and "." steps name nothing of their own ("/data/x.bsdl/" names x.bsdl).
    std::optional<std::string> last;
    for (const auto& part : path.relative_path()) {
        const std::string& text = part.native();
        if (text.empty() || text == ".") continue;
        last = text;
    }
    // "/data/.." gives nothing, while "a/../b" gives "b", because only the last kept part is
    // tested.
    if (!last || *last == "..") return std::nullopt;
    return base::to_utf8_lossy(*last);
}

std::optional<std::string> activity_phrase(const AgentCommand& command) {
    const command::CommandRow& row = command::row_of(command);
    // A row's own phrase function wins, even when the row is quiet.
    if (row.make_phrase != nullptr) return row.make_phrase(command);
    if (row.quiet()) return std::nullopt;
    return std::string(row.phrase);
}

}  // namespace qv::agent
