// Fake `vivado -mode batch -source script.tcl`: Tcl 8.6 with the hardware-manager commands over
// the scenario's Vivado targets. Raw JTAG (run_state_hw_jtag, scan_ir_hw_jtag, scan_dr_hw_jtag)
// needs a target opened with -jtag_mode on and shifts through the whole chain.

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/chain_driver.h"
#include "core/sim_chain.h"
#include "tools/tcl_host.h"
#include "tools/tool_common.h"

// AddressSanitizer reads its options from this hook at start-up when the program is built with it.
// Leak reports are off: main ends in Tcl_Exit, which leaves the process without destroying main's
// locals.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using namespace qv::sim;

namespace {

// State shared by the commands, which get it as Tcl client data. A script moves it forward in
// steps: open the manager, connect the server, select a target, open it, then scan. Both target
// indexes refer to scenario->vivado_targets and to chains alike, so the two must keep the same
// order and length.
struct VivadoSession {
    ToolContext* ctx = nullptr;
    const Scenario* scenario = nullptr;
    // An entry is null when the scenario has no chain of the target's name. open_hw_target refuses
    // such a target, so the chain behind `opened` can be dereferenced.
    std::vector<std::unique_ptr<SimChain>> chains;  // one per target
    bool manager_open = false;
    bool server_connected = false;
    // The selected target, which may differ from the open one: opening makes them equal, but
    // current_hw_target can then select another without closing anything.
    std::optional<std::size_t> current;
    std::optional<std::size_t> opened;
    bool jtag_mode = false;
    // Completed DR scans over the whole session; closing or reopening a target does not reset it.
    std::uint64_t dr_scans = 0;
    std::vector<std::string> chatter_with_samples;  // printed before the first DR scan
};

std::string part_of(const std::string& device_name) {
    // Device objects are named like "xc7a35t_0"; their PART drops the index.
    const std::size_t cut = device_name.rfind('_');
    // The suffix is cut only if it is one or more digits up to the end: "xc7a35t_0" gives
    // "xc7a35t", while "part_a" and "part_" stay whole.
    if (cut != std::string::npos && cut + 1 < device_name.size() &&
        device_name.find_first_not_of("0123456789", cut + 1) == std::string::npos)
        return device_name.substr(0, cut);
    return device_name;
}

// Exact match, unlike the glob patterns of get_hw_targets; with duplicate names the first target
// wins.
std::optional<std::size_t> find_target(const VivadoSession& s, const std::string& name) {
    for (std::size_t i = 0; i < s.scenario->vivado_targets.size(); ++i)
        if (s.scenario->vivado_targets[i].name == name) return i;
    return std::nullopt;
}

// Opens a command body: it recovers the session from the client data, so the enclosing function
// must name that parameter cd, and it declares s.
#define SESSION auto* s = static_cast<VivadoSession*>(cd)

int open_hw_manager(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    SESSION;
    // The parsed result is dropped; the call serves to refuse unknown options.
    if (!parse_tool_args(interp, objc, objv, {}, {"-quiet", "-verbose"})) return TCL_ERROR;
    s->manager_open = true;
    return tcl_ok(interp, "");
}

int connect_hw_server(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    SESSION;
    auto args = parse_tool_args(interp, objc, objv, {"-url", "-cs_url"}, {"-allow_non_jtag", "-quiet", "-verbose"});
    if (!args) return TCL_ERROR;
    // The checks run before server_connected is set, so an attempt refused here or by the
    // scenario's connect_error does not mark the server as connected.
    if (!s->manager_open) return tcl_error(interp, "ERROR: [Labtoolstcl 44-128] The hardware manager is not open.");
    if (!s->scenario->vivado.connect_error.empty()) return tcl_error(interp, s->scenario->vivado.connect_error);
    const std::string url = args->options.contains("-url") ? args->options["-url"] : "localhost:3121";
    tool_out("INFO: [Labtools 27-2285] Connecting to hw_server url TCP:" + url);
    s->server_connected = true;
    return tcl_ok(interp, url);
}

int get_hw_targets(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    SESSION;
    auto args = parse_tool_args(interp, objc, objv, {"-of_objects", "-filter"}, {"-quiet", "-regexp", "-nocase"});
    if (!args) return TCL_ERROR;
    if (!s->server_connected) return tcl_error(interp, "ERROR: [Labtoolstcl 44-26] No hardware server is connected.");
    std::vector<std::string> names;
    // The first positional is a glob pattern: "*" or no pattern lists each target, in scenario
    // order.
    for (const CableSpec& t : s->scenario->vivado_targets)
        if (args->positional.empty() || Tcl_StringMatch(t.name.c_str(), args->positional[0].c_str()))
            names.push_back(t.name);
    // No match is still a success with an empty list; -quiet only drops the warning.
    if (names.empty() && !args->flags.contains("-quiet"))
        tool_out("WARNING: [Labtoolstcl 44-199] No matching hw_targets were found.");
    return tcl_ok_list(interp, names);
}

int current_hw_target(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    SESSION;
    auto args = parse_tool_args(interp, objc, objv, {}, {"-quiet"});
    if (!args) return TCL_ERROR;
    // With a name the command selects and then reports the target; without one it only reports. An
    // unknown name leaves the earlier selection in place.
    if (!args->positional.empty()) {
        auto t = find_target(*s, args->positional[0]);
        if (!t) return tcl_error(interp, "ERROR: [Labtoolstcl 44-155] No hw_target matches " + args->positional[0]);
        s->current = t;
    }
    if (!s->current) return tcl_error(interp, "ERROR: [Labtoolstcl 44-32] No current hw_target.");
    return tcl_ok(interp, s->scenario->vivado_targets[*s->current].name);
}

int open_hw_target(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    SESSION;
    auto args = parse_tool_args(interp, objc, objv, {"-jtag_mode", "-xvc_url"}, {"-quiet", "-verbose"});
    if (!args) return TCL_ERROR;
    // Naming a target also selects it, and the selection stays even if one of the later checks
    // refuses to open it.
    if (!args->positional.empty()) {
        auto t = find_target(*s, args->positional[0]);
        if (!t) return tcl_error(interp, "ERROR: [Labtoolstcl 44-155] No hw_target matches " + args->positional[0]);
        s->current = t;
    }
    if (!s->current) return tcl_error(interp, "ERROR: [Labtoolstcl 44-32] No current hw_target.");
    if (!s->scenario->vivado.open_error.empty()) return tcl_error(interp, s->scenario->vivado.open_error);
    if (!s->chains[*s->current]) return tcl_error(interp, "ERROR: [Labtools 27-2269] No devices detected on target.");
    s->opened = s->current;
    // Worked out anew at each open, so reopening without -jtag_mode turns raw access off. Only the
    // exact lower-case words listed here turn it on.
    s->jtag_mode = args->options.contains("-jtag_mode") &&
                   (args->options["-jtag_mode"] == "on" || args->options["-jtag_mode"] == "1" ||
                    args->options["-jtag_mode"] == "true");
    tool_out("INFO: [Labtoolstcl 44-466] Opening hw_target " + s->scenario->vivado_targets[*s->current].name);
    // The driver is a temporary: the TAP states belong to the chain, so each later command can
    // build its own driver over it.
    ChainDriver(*s->chains[*s->current]).reset_to_idle();
    return tcl_ok(interp, "");
}

// The selection survives, so open_hw_target without a name can reopen the same target. Closing
// with nothing open succeeds too.
int close_hw_target(ClientData cd, Tcl_Interp* interp, int, Tcl_Obj* const[]) {
    SESSION;
    s->opened.reset();
    s->jtag_mode = false;
    return tcl_ok(interp, "");
}

// Serves both disconnect_hw_server and close_hw_manager. jtag_mode may stay set, but
// raw_jtag_chain also demands an open target, and the next open sets the mode again.
int close_session(ClientData cd, Tcl_Interp* interp, int, Tcl_Obj* const[]) {
    SESSION;
    s->opened.reset();
    s->server_connected = false;
    return tcl_ok(interp, "");
}

int get_hw_devices(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    SESSION;
    auto args = parse_tool_args(interp, objc, objv, {"-of_objects", "-filter"}, {"-quiet"});
    if (!args) return TCL_ERROR;
    // Only the open target has devices to list. An -of_objects name that is unknown or belongs to
    // another target gives an empty list, not an error.
    std::optional<std::size_t> target = s->opened;
    if (args->options.contains("-of_objects")) target = find_target(*s, args->options["-of_objects"]);
    if (!target || target != s->opened) return tcl_ok_list(interp, {});
    SimChain& chain = *s->chains[*target];
    // A chain with tdo_stuck set can be opened, yet it lists no devices.
    if (chain.spec().tdo_stuck) return tcl_ok_list(interp, {});
    std::vector<std::string> names;
    for (std::size_t i = 0; i < chain.tap_count(); ++i) names.push_back(chain.tap(i).spec().vivado_part);
    return tcl_ok_list(interp, names);
}

int get_property(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    SESSION;
    auto args = parse_tool_args(interp, objc, objv, {}, {"-quiet"});
    if (!args) return TCL_ERROR;
    if (args->positional.size() != 2) return tcl_error(interp, "wrong # args: should be \"get_property name object\"");
    const std::string& property = args->positional[0];
    const std::string& object = args->positional[1];
    // Target names are tried before device names. A property that a target does not have falls
    // through to the device search and, failing that, to the error at the end.
    if (auto t = find_target(*s, object)) {
        if (property == "NAME") return tcl_ok(interp, object);
        if (property == "UID") return tcl_ok(interp, s->scenario->vivado_targets[*t].serial);
    }
    if (s->opened) {
        SimChain& chain = *s->chains[*s->opened];
        for (std::size_t i = 0; i < chain.tap_count(); ++i) {
            const TapSpec& tap = chain.tap(i).spec();
            // Devices are known by their vivado_part, and only while their target is open. If two
            // TAPs share a name, the first one answers.
            if (tap.vivado_part != object) continue;
            if (property == "NAME") return tcl_ok(interp, object);
            if (property == "PART") return tcl_ok(interp, part_of(object));
            if (property == "IDCODE" || property == "IDCODE_HEX") {
                // Eight upper-case digits and the terminator fit easily. Short values are padded,
                // so 0x362D093 gives "0362D093", and a TAP without an IDCODE reads as "00000000".
                char buf[16];
                std::snprintf(buf, sizeof buf, "%08" PRIX32, tap.idcode.value_or(0));
                return tcl_ok(interp, buf);
            }
            if (property == "IR_LENGTH") return tcl_ok(interp, std::to_string(tap.ir_length));
        }
    }
    return tcl_error(interp, "ERROR: [Common 17-58] '" + property + "' is not a valid property of '" + object + "'.");
}

// Gate for the raw JTAG commands. On null the error is already in the interpreter, so callers just
// return TCL_ERROR; otherwise the chain stays owned by the session.
SimChain* raw_jtag_chain(VivadoSession* s, Tcl_Interp* interp) {
    if (!s->opened || !s->jtag_mode) {
        tcl_error(interp, "ERROR: [Labtoolstcl 44-481] Raw JTAG commands need a hw_target opened with -jtag_mode on.");
        return nullptr;
    }
    return s->chains[*s->opened].get();
}

int run_state_hw_jtag(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    SESSION;
    auto args = parse_tool_args(interp, objc, objv, {"-state_path"}, {});
    if (!args) return TCL_ERROR;
    SimChain* chain = raw_jtag_chain(s, interp);
    if (!chain) return TCL_ERROR;
    if (args->positional.size() != 1) return tcl_error(interp, "run_state_hw_jtag needs a state");
    const std::string& state = args->positional[0];
    ChainDriver driver(*chain);
    if (state == "RESET") {
        // Five clocks with TMS high bring a TAP to Test-Logic-Reset from whatever state it is in,
        // so the present state need not be checked.
        for (int i = 0; i < 5; ++i) chain->clock(true, true);
    } else if (state == "IDLE") {
        // The TAPs of a chain share TMS, so the first one's state stands for the rest. From reset,
        // one clock with TMS low reaches Run-Test/Idle; a chain already idle gets no clock, and
        // other states are refused.
        if (chain->tap_count() && chain->tap(0).state() == TapState::TestLogicReset) chain->clock(false, true);
        else if (chain->tap_count() && chain->tap(0).state() != TapState::RunTestIdle)
            return tcl_error(interp, "ERROR: [Labtoolstcl 44-482] No path to IDLE from the present JTAG state.");
    } else {
        return tcl_error(interp, "ERROR: [Labtoolstcl 44-483] Unsupported JTAG state " + state);
    }
    return tcl_ok(interp, "");
}

// Common body of the IR and DR scans. The held-back chatter, the scripted failure, the shift delay
// and the scan count apply to DR scans alone, so loading an instruction does not disturb them.
int scan_hw_jtag(VivadoSession* s, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool ir) {
    auto args = parse_tool_args(interp, objc, objv, {"-tdi", "-tdo", "-mask", "-smask"}, {});
    if (!args) return TCL_ERROR;
    SimChain* chain = raw_jtag_chain(s, interp);
    if (!chain) return TCL_ERROR;
    if (args->positional.size() != 1) return tcl_error(interp, "the scan needs a length");
    auto length = parse_tcl_integer(args->positional[0]);
    // Accepts 1 to 1048576 bits (1 << 20) and refuses the rest before a bit vector of that length
    // is built.
    if (!length || *length == 0 || *length > (1u << 20)) return tcl_error(interp, "Illegal scan length " + args->positional[0]);
    if (!ir) {
        // Printed once, since the list is cleared afterwards. This comes before the failure check,
        // so the lines appear even if this very scan is made to fail.
        for (const std::string& line : s->chatter_with_samples) tool_out(line);
        s->chatter_with_samples.clear();
    }
    const ToolKnobs& knobs = s->scenario->vivado;
    // The count holds earlier scans: with fail_after_samples at 3, three DR scans succeed and the
    // fourth fails. A refused scan is not counted, so the later ones fail as well.
    if (!ir && knobs.fail_after_samples && s->dr_scans >= *knobs.fail_after_samples)
        return tcl_error(interp, knobs.fail_message);
    auto tdi = hex_to_bits(args->options.contains("-tdi") ? args->options["-tdi"] : "0", *length);
    if (!tdi) return tcl_error(interp, tdi.error());
    if (!ir && knobs.shift_delay_us) sleep_us(knobs.shift_delay_us);
    ChainDriver driver(*chain);
    Bits tdo = ir ? driver.scan_ir(*tdi) : driver.scan_dr(*tdi);
    if (!ir) ++s->dr_scans;
    return tcl_ok(interp, bits_to_hex(tdo));
}

int scan_ir_hw_jtag(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    return scan_hw_jtag(static_cast<VivadoSession*>(cd), interp, objc, objv, true);
}

int scan_dr_hw_jtag(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    return scan_hw_jtag(static_cast<VivadoSession*>(cd), interp, objc, objv, false);
}

// Tcl keeps the bare session pointer and gets no delete procedure, so the session stays the
// caller's and must outlive each use of the commands.
void register_vivado_hw(Tcl_Interp* interp, VivadoSession* s) {
    struct Command {
        const char* name;
        Tcl_ObjCmdProc* proc;
    };
    // Some names share a procedure: open_hw is an alias of open_hw_manager, and the two closing
    // commands both run close_session.
    const Command commands[] = {
        {"open_hw_manager", open_hw_manager}, {"open_hw", open_hw_manager},
        {"connect_hw_server", connect_hw_server}, {"get_hw_targets", get_hw_targets},
        {"current_hw_target", current_hw_target}, {"open_hw_target", open_hw_target},
        {"close_hw_target", close_hw_target}, {"disconnect_hw_server", close_session},
        {"close_hw_manager", close_session}, {"get_hw_devices", get_hw_devices},
        {"get_property", get_property}, {"run_state_hw_jtag", run_state_hw_jtag},
        {"scan_ir_hw_jtag", scan_ir_hw_jtag}, {"scan_dr_hw_jtag", scan_dr_hw_jtag},
    };
    for (const Command& c : commands) Tcl_CreateObjCommand(interp, c.name, c.proc, s, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    std::string script;
    std::string mode;
    std::vector<std::string> script_args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last fails this test and ends as an unknown
        // option with exit code 1. After -tclargs the remaining words go to the script, even those
        // that look like options.
        if (arg == "-mode" && i + 1 < argc) mode = argv[++i];
        else if (arg == "-source" && i + 1 < argc) script = argv[++i];
        else if (arg == "-nolog" || arg == "-nojournal" || arg == "-notrace") continue;
        else if (arg == "-tclargs") {
            while (++i < argc) script_args.push_back(argv[i]);
        } else {
            std::fprintf(stderr, "ERROR: [Common 17-170] Unknown option '%s', please type 'vivado -help' for usage info.\n",
                         arg.c_str());
            return 1;
        }
    }
    if (mode != "batch" || script.empty()) {
        std::fprintf(stderr, "ERROR: vivado (simulated) runs only as -mode batch -source <script.tcl>\n");
        return 1;
    }
    // Loaded after the command line is accepted, so a usage error is reported without needing a
    // scenario.
    auto ctx = load_tool_context("vivado");
    if (!ctx) return 1;
    const Scenario& scenario = *ctx->scenario;
    // Comes before the interpreter and the banner: a delayed start is silent, and the forked child
    // holds no Tcl state.
    apply_start_knobs(scenario.vivado);

    Tcl_Interp* interp = create_tool_interp(argv[0]);
    tool_out("");
    tool_out("****** Vivado v2024.1 (64-bit), simulated for Quellmar Vorn tests");
    tool_out("");
    tool_out("source " + script);
    Chatter chatter = split_chatter(scenario.vivado.chatter);
    for (const std::string& line : chatter.before_script) tool_out(line);
    if (!scenario.vivado.stderr_text.empty()) tool_err(scenario.vivado.stderr_text);

    // Lives in main beside the context and scenario it points to, so these pointers hold for as
    // long as the script runs.
    VivadoSession session;
    session.ctx = &*ctx;
    session.scenario = &scenario;
    session.chatter_with_samples = std::move(chatter.with_samples);
    for (const CableSpec& target : scenario.vivado_targets) {
        const ChainSpec* chain = find_chain(scenario, target.chain);
        // A missing chain is stored as null rather than skipped, which keeps the indexes in step
        // with vivado_targets.
        session.chains.push_back(chain ? std::make_unique<SimChain>(*chain, ctx->log.get()) : nullptr);
    }
    register_vivado_hw(interp, &session);

    if (auto error = run_tool_script(interp, script, script_args)) {
        // Messages that already start with "ERROR:" are printed as they are; others get the
        // generic prefix, so "bad" becomes "ERROR: [Common 17-39] bad". Both go to standard
        // output.
        tool_out(error->rfind("ERROR:", 0) == 0 ? *error : "ERROR: [Common 17-39] " + *error);
        tool_out("INFO: [Common 17-206] Exiting Vivado.");
        // Tcl_Exit runs Tcl's exit handlers and does not return, so the success path below is not
        // reached.
        Tcl_Exit(1);
    }
    tool_out("INFO: [Common 17-206] Exiting Vivado.");
    // The scenario's exit code counts only when the script ends without a Tcl error; unset means
    // 0.
    Tcl_Exit(scenario.vivado.exit_code.value_or(0));
}
