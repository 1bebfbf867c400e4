/*
 * Expands the AgentCommand variant into a compile-time array of row pointers, so a command's
 * variant index is also its row's position and lookup needs no search.
 */
#include "agent/command/command_table.h"

#include <array>

namespace qv::agent::command {
namespace {

template <typename Variant>
struct RowsOf;

template <typename... Commands>
struct RowsOf<std::variant<Commands...>> {
    static constexpr std::array<const CommandRow*, sizeof...(Commands)> rows{&Commands::row...};
};

}  // namespace

std::span<const CommandRow* const> table() { return RowsOf<AgentCommand>::rows; }

const CommandRow& row_of(const AgentCommand& command) { return *RowsOf<AgentCommand>::rows[command.index()]; }

}  // namespace qv::agent::command
