#pragma once
// What the vendor-tool runs share: how a tool's exit is named, and how its two output streams
// are read as one text.

#include <string>
#include <string_view>

#include "platform/process.h"

namespace qv::backends::tool_session {

// "exit code: 3", or "exit code: 0xc0000135" for codes with the top bit set; "signal: 9" when a
// signal ended the program.
std::string exit_status_text(const platform::ExitStatus& status);

// Standard output, then standard error on a line of its own when it holds more than white space.
std::string joined_tool_output(const std::string& out, const std::string& err_text);

}  // namespace qv::backends::tool_session
