#pragma once
// OpenOCD's Tcl-port conversation as text: how a request is wrapped so that its reply tells
// success from failure, and the last error line of OpenOCD's log, which holds the reason of a
// command that failed with a status code only.

#include <string>
#include <string_view>

#include "backends/openocd_tcl/openocd_error.h"
#include "base/result.h"

namespace qv::backends::openocd_tcl {

// The end-of-message byte of OpenOCD's Tcl port, after requests and replies alike.
inline constexpr char kTclMessageEnd = '\x1a';

// The Tcl text that runs `command` under catch; its reply is "0 <result>" or "1 <message>".
std::string wrap_command(std::string_view command);

// The result of a wrapped command, or CommandFailed with OpenOCD's message (empty when the
// command gave only a status code).
Result<std::string, OpenOcdError> unwrap_reply(std::string_view reply);

// The last "Error: ..." line of OpenOCD's log without its prefix; empty when there is none.
std::string last_error_line(std::string_view log);

// A reply shortened for an error's detail; "(empty)" for none.
std::string shown_reply(std::string_view reply);

}  // namespace qv::backends::openocd_tcl
