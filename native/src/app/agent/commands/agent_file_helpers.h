#pragma once
// The file steps several agent commands share: reading a BSDL or pin-assignment file an agent
// names, and refusing an output path that would overwrite something or has no folder.

#include "agent/http/agent_reply.h"
#include "base/result.h"
#include "formats/pins/pin_assignments.h"
#include "model/jtag_device.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::app::agent_commands {

// The device model of a BSDL file (a regular file, not a link, of at most 16 MiB of UTF-8), or
// the reader's or parser's error text.
Result<model::JtagDevice, std::string> read_bsdl_file(const std::filesystem::path& path);

// The entries of a pin-assignment file under the same file rules, or the error text.
Result<std::vector<formats::pins::PinAssignment>, std::string> read_pin_assignment_file(const std::filesystem::path& path);

// None when a new file may be created at `path`; otherwise the finished 409 reply:
// "output_exists" when anything is there (a dangling link too), "output_folder_missing" when its
// folder is not there. It only looks: the write must still create the file exclusively.
std::optional<agent::http::AgentReply> check_new_output_path(const std::filesystem::path& path);

}  // namespace qv::app::agent_commands
