#pragma once
// Embedded Tcl 8.6 for the fake quartus_stp and vivado: an interpreter, output through Tcl's own
// stdout channel (so our lines and the script's puts stay in order), and small helpers for the
// "-option value" arguments of the vendor commands.

#include <tcl.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv::sim {

Tcl_Interp* create_tool_interp(const char* argv0);
void tool_out(const std::string& line);  // one line on stdout, flushed
void tool_err(const std::string& line);  // one line on stderr, flushed

// Runs the script file; on a Tcl error returns the message (with errorInfo's first line).
std::optional<std::string> run_tool_script(Tcl_Interp* interp, const std::string& path,
                                           const std::vector<std::string>& args);

// Arguments of a vendor command: "-name value" options, "-flag" switches and positionals.
struct ToolArgs {
    std::map<std::string, std::string> options;
    std::set<std::string> flags;
    std::vector<std::string> positional;
};
// `flags` names the switches that take no value. Unknown options are errors.
std::optional<ToolArgs> parse_tool_args(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[],
                                        const std::set<std::string>& with_value,
                                        const std::set<std::string>& flags);

int tcl_error(Tcl_Interp* interp, const std::string& message);
int tcl_ok(Tcl_Interp* interp, const std::string& result);
int tcl_ok_list(Tcl_Interp* interp, const std::vector<std::string>& items);

// A value as Tcl integers are written (decimal, 0x hex, 0b binary, 0o octal); nullopt if not.
std::optional<std::uint64_t> parse_tcl_integer(const std::string& text);

}  // namespace qv::sim
