/*
 * Turns the results of the file readers and the path check into what a command can answer with: a
 * value, an error text or a finished refusal. The two readers keep no state and pass failures on
 * as plain strings.
 */
#include "app/agent/commands/agent_file_helpers.h"

#include "base/utf8.h"
#include "formats/bsdl/bsdl_reader.h"
#include "platform/new_file_path.h"

namespace qv::app::agent_commands {

Result<model::JtagDevice, std::string> read_bsdl_file(const std::filesystem::path& path) {
    auto device = formats::bsdl::parse_bsdl_file(path);
    if (!device) return err(device.error().message());
    // The explicit move is needed because value() names a part of the local result, which a plain
    // return would copy.
    return std::move(device.value());
}

Result<std::vector<formats::pins::PinAssignment>, std::string> read_pin_assignment_file(const std::filesystem::path& path) {
    auto read = formats::pins::read_pin_assignment_import(path);
    if (!read) return err(std::move(read.error().message));
    return std::move(read.value().entries);
}

std::optional<agent::http::AgentReply> check_new_output_path(const std::filesystem::path& path) {
    // Used for the message text only; the check below works on the unconverted path.
    const std::string shown = base::to_utf8_lossy(path.string());
    const platform::NewFilePlace place = platform::inspect_new_file_place(path);
    if (place == platform::NewFilePlace::Free) return std::nullopt;
    if (place == platform::NewFilePlace::Taken)
        return agent::http::conflict_reply("output_exists", shown + " already exists; choose a new file name.");
    // Reached for every outcome other than Free and Taken.
    return agent::http::conflict_reply("output_folder_missing", "The folder for " + shown + " does not exist.");
}

}  // namespace qv::app::agent_commands
