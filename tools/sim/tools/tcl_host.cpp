/*
 * Hosts a Tcl interpreter for a tool program: it creates the interpreter, publishes the script's
 * arguments as globals, evaluates the script file and hands back the message if that fails.
 * Command procedures split their words with parse_tool_args, then finish through tcl_ok,
 * tcl_ok_list or tcl_error, which set the interpreter's result and return the matching status
 * code. The interpreter is the only state these helpers share.
 */
#include "tools/tcl_host.h"

#include <cstdio>

namespace qv::sim {

namespace {

void write_channel(int which, const std::string& line) {
    Tcl_Channel ch = Tcl_GetStdChannel(which);
    // Tcl has no channel here when the standard one is closed, so C stdio carries the line
    // instead.
    if (!ch) {
        std::fprintf(which == TCL_STDOUT ? stdout : stderr, "%s\n", line.c_str());
        return;
    }
    const std::string text = line + "\n";
    Tcl_WriteChars(ch, text.data(), static_cast<int>(text.size()));
    Tcl_Flush(ch);
}

}  // namespace

Tcl_Interp* create_tool_interp(const char* argv0) {
    // Must come before Tcl_CreateInterp: it initialises Tcl's file system and encodings and
    // records the program's path, from which the script library is searched.
    Tcl_FindExecutable(argv0);
    Tcl_Interp* interp = Tcl_CreateInterp();
    // init.tcl brings the script library (clock formatting, auto-loading); the fakes work
    // without it, so a missing library only costs those extras.
    if (Tcl_Init(interp) != TCL_OK) Tcl_ResetResult(interp);
    return interp;
}

void tool_out(const std::string& line) { write_channel(TCL_STDOUT, line); }
void tool_err(const std::string& line) { write_channel(TCL_STDERR, line); }

std::optional<std::string> run_tool_script(Tcl_Interp* interp, const std::string& path,
                                           const std::vector<std::string>& args) {
    // A real list object keeps an argument with spaces as one element: the arguments "a b" and "c"
    // give argc 2.
    Tcl_Obj* argv_list = Tcl_NewListObj(0, nullptr);
    for (const std::string& a : args)
        Tcl_ListObjAppendElement(interp, argv_list, Tcl_NewStringObj(a.c_str(), static_cast<int>(a.size())));
    Tcl_SetVar2Ex(interp, "argv", nullptr, argv_list, TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argc", nullptr, Tcl_NewIntObj(static_cast<int>(args.size())), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argv0", nullptr, Tcl_NewStringObj(path.c_str(), -1), TCL_GLOBAL_ONLY);
    if (Tcl_EvalFile(interp, path.c_str()) == TCL_OK) return std::nullopt;
    return std::string(Tcl_GetStringResult(interp));
}

std::optional<ToolArgs> parse_tool_args(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[],
                                        const std::set<std::string>& with_value,
                                        const std::set<std::string>& flags) {
    ToolArgs out;
    for (int i = 1; i < objc; ++i) {
        const std::string arg = Tcl_GetString(objv[i]);
        // A lone "-" and words such as "-5" count as positional, so negative numbers need no
        // escaping; "-tdi" is looked up as an option.
        if (arg.size() > 1 && arg[0] == '-' && !(arg[1] >= '0' && arg[1] <= '9')) {
            if (flags.contains(arg)) {
                out.flags.insert(arg);
            } else if (with_value.contains(arg)) {
                if (i + 1 >= objc) {
                    tcl_error(interp, "Missing value for option " + arg);
                    return std::nullopt;
                }
                // The next word is taken unexamined, even if it starts with a dash. A repeated
                // option keeps its last value.
                out.options[arg] = Tcl_GetString(objv[++i]);
            } else {
                tcl_error(interp, "Illegal option " + arg + " for " + Tcl_GetString(objv[0]));
                return std::nullopt;
            }
        } else {
            out.positional.push_back(arg);
        }
    }
    return out;
}

// Returns the status so a command can end with "return tcl_error(...)". parse_tool_args drops it
// and returns nullopt, so its callers return TCL_ERROR with the message already set.
int tcl_error(Tcl_Interp* interp, const std::string& message) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), static_cast<int>(message.size())));
    return TCL_ERROR;
}

int tcl_ok(Tcl_Interp* interp, const std::string& result) {
    Tcl_SetObjResult(interp, Tcl_NewStringObj(result.c_str(), static_cast<int>(result.size())));
    return TCL_OK;
}

int tcl_ok_list(Tcl_Interp* interp, const std::vector<std::string>& items) {
    Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
    for (const std::string& item : items)
        Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(item.c_str(), static_cast<int>(item.size())));
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

std::optional<std::uint64_t> parse_tcl_integer(const std::string& text) {
    std::string t = text;
    int base = 10;
    // The prefix is stripped only if something follows it: "0x1F" becomes "1F" in base 16, 1 * 16
    // + 15 = 31, while a bare "0x" stays decimal and fails on the x.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) base = 16, t = t.substr(2);
    else if (t.size() > 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B')) base = 2, t = t.substr(2);
    else if (t.size() > 2 && t[0] == '0' && (t[1] == 'o' || t[1] == 'O')) base = 8, t = t.substr(2);
    if (t.empty() || t.size() > 64) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : t) {
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
        // Characters that are no digit map to 99, above each base, so signs and spaces are refused
        // here, as is an 8 in octal.
        if (d >= base) return std::nullopt;
        v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    }
    return v;
}

}  // namespace qv::sim
