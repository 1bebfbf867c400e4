// Fake `quartus_stp -t script.tcl`: Tcl 8.6 with a ::quartus::jtag package over the scenario's
// Quartus cables. Device names read "@<n>: <name> (0x<IDCODE>)" in TDI-to-TDO order; IR and DR
// shifts go to the opened device with every other device in BYPASS. Virtual JTAG shifts reach
// the board-control design of a device marked "control_design", kept between runs in the file
// QV_SIM_FPGA_DESIGN names. Further procedures register in register_quartus_jtag like these.

#include <signal.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/chain_driver.h"
#include "core/control_design.h"
#include "core/sim_chain.h"
#include "tools/tcl_host.h"
#include "tools/tool_common.h"

// AddressSanitizer's runtime looks this function up by name at start-up. With leak detection off,
// memory still held at exit cannot add a report to stderr or change the exit code that callers
// check.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

using namespace qv::sim;

namespace {

// State of one run, owned by main and handed to each Tcl command as its ClientData. open_device
// sets `cable` and `device`, device_lock sets `locked`, and the shift commands refuse to work
// until both have happened.
struct QuartusSession {
    ToolContext* ctx = nullptr;
    const Scenario* scenario = nullptr;
    // Has the same order and length as scenario->quartus_cables, so an index from find_cable fits
    // both.
    std::vector<std::unique_ptr<SimChain>> chains;  // one per cable, null when nothing attached
    // Doubles as the "a device is open" flag; `device` has a meaning only while this is set.
    std::optional<std::size_t> cable;                // opened device
    std::size_t device = 0;
    bool locked = false;
    // Successful plain DR shifts in the whole run; closing the device does not reset it.
    std::uint64_t dr_shifts = 0;
    std::vector<std::string> chatter_with_samples;  // printed before the first DR shift
    std::optional<ControlDesign> design;             // loaded on the first virtual shift
    std::string design_path;                         // empty: the design lives for this run only
};

// Scripts get this text from get_device_names and pass it back to open_device, which compares it
// whole, so both must build it here. Position 0, name "DEV" and IDCODE 0x1234ABCD give "@1: DEV
// (0x1234ABCD)"; a TAP without an IDCODE shows eight zeros.
std::string device_label(const TapSpec& tap, std::size_t position) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "@%zu: %s (0x%08" PRIX32 ")", position + 1, tap.quartus_name.c_str(),
                  tap.idcode.value_or(0));
    return buf;
}

// Exact match; if two cables carry the same name, the first one wins and the second cannot be
// reached.
std::optional<std::size_t> find_cable(const QuartusSession& s, const std::string& name) {
    for (std::size_t i = 0; i < s.scenario->quartus_cables.size(); ++i)
        if (s.scenario->quartus_cables[i].name == name) return i;
    return std::nullopt;
}

int get_hardware_names(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* s = static_cast<QuartusSession*>(cd);
    if (!parse_tool_args(interp, objc, objv, {}, {})) return TCL_ERROR;
    std::vector<std::string> names;
    // Lists cables with nothing attached too; only get_device_names and open_device complain about
    // a missing chain.
    for (const CableSpec& c : s->scenario->quartus_cables) names.push_back(c.name);
    return tcl_ok_list(interp, names);
}

int get_device_names(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* s = static_cast<QuartusSession*>(cd);
    auto args = parse_tool_args(interp, objc, objv, {"-hardware_name"}, {});
    if (!args) return TCL_ERROR;
    // Tested with contains because [] on a missing option would insert an empty name and lead to
    // the "not found" message instead.
    if (!args->options.contains("-hardware_name")) return tcl_error(interp, "Missing -hardware_name");
    auto cable = find_cable(*s, args->options["-hardware_name"]);
    if (!cable) return tcl_error(interp, "Hardware name " + args->options["-hardware_name"] + " is not found");
    // Null when the cable names no chain of the scenario, which is a different error from an
    // unknown cable.
    SimChain* chain = s->chains[*cable].get();
    if (!chain) return tcl_error(interp, "JTAG chain is not connected to " + args->options["-hardware_name"]);
    if (chain->spec().tdo_stuck) return tcl_error(interp, "JTAG chain broken");
    std::vector<std::string> names;
    for (std::size_t i = 0; i < chain->tap_count(); ++i) names.push_back(device_label(chain->tap(i).spec(), i));
    return tcl_ok_list(interp, names);
}

int open_device(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* s = static_cast<QuartusSession*>(cd);
    auto args = parse_tool_args(interp, objc, objv, {"-hardware_name", "-device_name"}, {});
    if (!args) return TCL_ERROR;
    // One device at a time: a script has to call close_device before it opens another, even on the
    // same cable.
    if (s->cable) return tcl_error(interp, "A device is already open");
    // A scenario with an open_error refuses each open before any name is looked up, so wrong names
    // get this message too.
    if (!s->scenario->quartus.open_error.empty()) return tcl_error(interp, s->scenario->quartus.open_error);
    auto cable = find_cable(*s, args->options["-hardware_name"]);
    if (!cable) return tcl_error(interp, "Hardware name " + args->options["-hardware_name"] + " is not found");
    SimChain* chain = s->chains[*cable].get();
    if (!chain) return tcl_error(interp, "JTAG chain is not connected");
    for (std::size_t i = 0; i < chain->tap_count(); ++i) {
        // A missing -device_name compares as empty text and matches nothing, since labels start
        // with "@"; it ends in the error below the loop.
        if (device_label(chain->tap(i).spec(), i) == args->options["-device_name"]) {
            s->cable = *cable;
            s->device = i;
            // Brings the chain to a known state before the first shift. The driver is a temporary
            // here and is built anew for each shift, so it cannot carry state from one command to
            // the next.
            ChainDriver(*chain).reset_to_idle();
            s->ctx->log->note("quartus_stp", "opened " + args->options["-device_name"]);
            return tcl_ok(interp, "");
        }
    }
    return tcl_error(interp, "Device name " + args->options["-device_name"] + " is not found");
}

int close_device(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* s = static_cast<QuartusSession*>(cd);
    if (!parse_tool_args(interp, objc, objv, {}, {})) return TCL_ERROR;
    // Also succeeds when nothing is open. The lock goes with the device, so the next one opened
    // must be locked again; the shift count and a loaded control design stay.
    s->cable.reset();
    s->locked = false;
    return tcl_ok(interp, "");
}

int device_lock(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* s = static_cast<QuartusSession*>(cd);
    // The -timeout value is accepted but not used: the lock is granted or refused at once.
    if (!parse_tool_args(interp, objc, objv, {"-timeout"}, {})) return TCL_ERROR;
    if (!s->cable) return tcl_error(interp, "No device is open");
    if (!s->scenario->quartus.lock_error.empty()) return tcl_error(interp, s->scenario->quartus.lock_error);
    s->locked = true;
    return tcl_ok(interp, "");
}

int device_unlock(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* s = static_cast<QuartusSession*>(cd);
    if (!parse_tool_args(interp, objc, objv, {}, {})) return TCL_ERROR;
    // Leaves the device open, so a script may lock it again without a new open_device.
    s->locked = false;
    return tcl_ok(interp, "");
}

int device_ir_shift(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* s = static_cast<QuartusSession*>(cd);
    auto args = parse_tool_args(interp, objc, objv, {"-ir_value"},
                                {"-no_captured_ir_value", "-show_equivalent_device_ir_dr_shift"});
    if (!args) return TCL_ERROR;
    // Also guards the dereference of `cable` below. The chain pointer there is not null, because
    // open_device sets `cable` only after it found a chain.
    if (!s->cable || !s->locked) return tcl_error(interp, "The device must be opened and locked before an IR shift");
    auto value = parse_tcl_integer(args->options["-ir_value"]);
    if (!value) return tcl_error(interp, "Illegal -ir_value " + args->options["-ir_value"]);
    ChainDriver driver(*s->chains[*s->cable]);
    auto captured = driver.device_ir(s->device, *value);
    if (!captured) return tcl_error(interp, captured.error());
    // The shift has taken place by now; the flag only leaves the captured value out of the result.
    if (args->flags.contains("-no_captured_ir_value")) return tcl_ok(interp, "");
    return tcl_ok(interp, bits_to_hex(*captured));
}

int device_dr_shift(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* s = static_cast<QuartusSession*>(cd);
    auto args = parse_tool_args(interp, objc, objv, {"-length", "-dr_value"},
                                {"-value_in_hex", "-no_captured_dr_value", "-show_equivalent_device_ir_dr_shift"});
    if (!args) return TCL_ERROR;
    if (!s->cable || !s->locked) return tcl_error(interp, "The device must be opened and locked before a DR shift");
    // Held-back chatter lands in the output between the script's own lines, once. This comes
    // before the arguments are checked, so a first shift that is then rejected still prints it.
    for (const std::string& line : s->chatter_with_samples) tool_out(line);
    s->chatter_with_samples.clear();
    auto length = parse_tcl_integer(args->options["-length"]);
    // Lengths from 1 to 1048576 bits pass. The limit comes before the buffer is sized by this
    // number.
    if (!length || *length == 0 || *length > (1u << 20)) return tcl_error(interp, "Illegal -length " + args->options["-length"]);
    const ToolKnobs& knobs = s->scenario->quartus;
    // Compares with the shifts already done: with fail_after_samples at 3, three shifts succeed
    // and the fourth fails. So do all later ones, because a failed shift does not raise the count.
    if (knobs.fail_after_samples && s->dr_shifts >= *knobs.fail_after_samples)
        return tcl_error(interp, knobs.fail_message);
    const bool hex = args->flags.contains("-value_in_hex");
    // Without -dr_value the register is filled with zeros, in either notation.
    const std::string text = args->options.contains("-dr_value") ? args->options["-dr_value"] : "0";
    Bits tdi;
    if (hex) {
        auto bits = hex_to_bits(text, *length);
        if (!bits) return tcl_error(interp, bits.error());
        tdi = std::move(bits.value());
    } else {
        // Binary text, most significant bit first.
        if (text.size() > *length) return tcl_error(interp, "The -dr_value is longer than -length");
        // Index 0 is the least significant bit, the last character of the text. Bits the text does
        // not reach stay zero: "110" with length 5 sets indexes 1 and 2 and leaves 0, 3 and 4
        // clear.
        tdi.assign(*length, 0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '0' && text[i] != '1') return tcl_error(interp, "Illegal -dr_value " + text);
            tdi[text.size() - 1 - i] = text[i] == '1';
        }
    }
    if (knobs.shift_delay_us) sleep_us(knobs.shift_delay_us);
    ChainDriver driver(*s->chains[*s->cable]);
    auto captured = driver.device_dr(s->device, tdi);
    if (!captured) return tcl_error(interp, captured.error());
    // Counted only after the chain accepted the shift, and also when the script asks for no
    // captured value.
    ++s->dr_shifts;
    if (args->flags.contains("-no_captured_dr_value")) return tcl_ok(interp, "");
    if (hex) return tcl_ok(interp, bits_to_hex(*captured));
    std::string binary(captured->size(), '0');
    // Mirrors the input order, so index 0 ends up as the last character and the result can be
    // passed back as a -dr_value.
    for (std::size_t i = 0; i < captured->size(); ++i) binary[captured->size() - 1 - i] = (*captured)[i] ? '1' : '0';
    return tcl_ok(interp, binary);
}

// The opened device's board-control design, loaded from its file on first use.
ControlDesign* opened_design(QuartusSession* s, Tcl_Interp* interp) {
    // Each failure leaves its message in the interpreter before null is returned, so callers just
    // return TCL_ERROR.
    if (!s->cable || !s->locked) {
        tcl_error(interp, "The device must be opened and locked before a virtual JTAG shift");
        return nullptr;
    }
    if (!s->chains[*s->cable]->tap(s->device).spec().control_design) {
        tcl_error(interp, "The device has no virtual JTAG instance 0");
        return nullptr;
    }
    // Read once per run and then kept in the session, even across close_device; later changes to
    // the file by others are not seen. There is one design per session, not one per device.
    if (!s->design) {
        std::string error;
        s->design = ControlDesign::load(s->design_path, error);
        if (!s->design) {
            tcl_error(interp, error);
            return nullptr;
        }
    }
    return &*s->design;
}

int device_virtual_ir_shift(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* s = static_cast<QuartusSession*>(cd);
    auto args = parse_tool_args(interp, objc, objv, {"-instance_index", "-ir_value"},
                                {"-no_captured_ir_value", "-show_equivalent_device_ir_dr_shift"});
    if (!args) return TCL_ERROR;
    // Compared as text, so a missing option, which reads as empty, is refused as well as any index
    // other than "0".
    if (args->options["-instance_index"] != "0") return tcl_error(interp, "Illegal -instance_index");
    auto value = parse_tcl_integer(args->options["-ir_value"]);
    if (!value) return tcl_error(interp, "Illegal -ir_value " + args->options["-ir_value"]);
    ControlDesign* design = opened_design(s, interp);
    if (!design) return TCL_ERROR;
    // Changes only the design in memory; the state file is written by device_virtual_dr_shift.
    design->shift_ir(static_cast<std::uint32_t>(*value));
    // The captured value is a fixed "0", not something read from the design.
    return tcl_ok(interp, args->flags.contains("-no_captured_ir_value") ? "" : "0");
}

// What the tool does just after a command frame landed, as the design's fault knob says.
void after_command(const QuartusSession& s, const ControlDesign& design) {
    // Called after the design state was saved, so each fault leaves a command that took effect
    // while the caller gets no normal answer, or a late one. Any text other than the three below
    // means no fault.
    const std::string& fault = design.faults().after_command;
    if (fault == "kill") {
        // Logged first, since SIGKILL cannot be caught and no code of this process runs after it,
        // neither exit handlers nor flushing of buffers.
        s.ctx->log->note("fpga_design", "killed after the command");
        ::kill(::getpid(), SIGKILL);
    } else if (fault == "hang") {
        s.ctx->log->note("fpga_design", "hangs after the command");
        // Only a delay: if nobody ends the process in the meantime, the shift then returns its
        // result as usual.
        sleep_ms(design.faults().hang_ms);
    } else if (fault == "cut") {
        s.ctx->log->note("fpga_design", "output cut short after the command");
        // Ends the run with exit code 0 but without the closing "successful" lines, so a caller
        // that looks only at the exit code would take it for a complete run.
        Tcl_Exit(0);
    }
}

int device_virtual_dr_shift(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    auto* s = static_cast<QuartusSession*>(cd);
    auto args = parse_tool_args(interp, objc, objv, {"-instance_index", "-length", "-dr_value"},
                                {"-value_in_hex", "-no_captured_dr_value", "-show_equivalent_device_ir_dr_shift"});
    if (!args) return TCL_ERROR;
    if (args->options["-instance_index"] != "0") return tcl_error(interp, "Illegal -instance_index");
    // The length is compared as text and must be exactly "256"; binary notation, which
    // device_dr_shift accepts, is refused here.
    if (args->options["-length"] != "256" || !args->flags.contains("-value_in_hex"))
        return tcl_error(interp, "The control design takes 256-bit shifts in hexadecimal");
    ControlDesign* design = opened_design(s, interp);
    if (!design) return TCL_ERROR;
    const std::string captured = design->shift_dr(args->options["-dr_value"]);
    // Must come before the fault handling below: a run that is killed or cut short then still
    // leaves the landed command in the file for the next run. It saves after each shift, whether
    // or not a command landed. With an empty path nothing is written.
    if (!s->design_path.empty() && !design->save(s->design_path))
        return tcl_error(interp, "Cannot write the design state " + s->design_path);
    if (design->command_landed()) {
        // Room for the longest note: a 20-digit command count and eight hex digits stay well under
        // 96 characters.
        char note[96];
        std::snprintf(note, sizeof note, "command %llu landed; control 0x%02X",
                      static_cast<unsigned long long>(design->state().commands), design->state().control);
        s->ctx->log->note("fpga_design", note);
        after_command(*s, *design);
    }
    if (args->flags.contains("-no_captured_dr_value")) return tcl_ok(interp, "");
    // `captured` was taken before any fault ran, so after a hang the script still gets the value
    // of this shift.
    return tcl_ok(interp, captured);
}

void register_quartus_jtag(Tcl_Interp* interp, QuartusSession* s) {
    // To add a procedure, write a function with the Tcl_ObjCmdProc signature and give it a row in
    // the table below; the export pattern covers new names.
    struct Command {
        const char* name;
        Tcl_ObjCmdProc* proc;
    };
    const Command commands[] = {
        {"get_hardware_names", get_hardware_names}, {"get_device_names", get_device_names},
        {"open_device", open_device},               {"close_device", close_device},
        {"device_lock", device_lock},               {"device_unlock", device_unlock},
        {"device_ir_shift", device_ir_shift},       {"device_dr_shift", device_dr_shift},
        {"device_virtual_ir_shift", device_virtual_ir_shift},
        {"device_virtual_dr_shift", device_virtual_dr_shift},
    };
    // The namespace has to exist first, as Tcl does not create a command in one that is missing.
    Tcl_Eval(interp, "namespace eval ::quartus::jtag {}");
    for (const Command& c : commands)
        Tcl_CreateObjCommand(interp, (std::string("::quartus::jtag::") + c.name).c_str(), c.proc, s, nullptr);
    // The procedures become global only after "package require ::quartus::jtag", as in Quartus.
    Tcl_Eval(interp,
             "namespace eval ::quartus::jtag {namespace export *}\n"
             "package ifneeded ::quartus::jtag 1.0 {namespace import ::quartus::jtag::*; "
             "package provide ::quartus::jtag 1.0}");
}

}  // namespace

int main(int argc, char** argv) {
    std::string script;
    std::vector<std::string> script_args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only the first -t names the script; what follows goes to the script untouched, so "-t
        // a.tcl -t x" passes "-t" and "x" on. A -t with nothing after it falls through to the
        // unknown-option error.
        if ((arg == "-t" || arg == "--script") && i + 1 < argc && script.empty()) {
            script = argv[++i];
        } else if (!script.empty()) {
            script_args.push_back(arg);
        } else {
            std::fprintf(stderr, "Error: Unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    if (script.empty()) {
        std::fprintf(stderr, "Error: quartus_stp (simulated) needs -t <script.tcl>\n");
        return 2;
    }
    auto ctx = load_tool_context("quartus_stp");
    // Exit code 2 stands for a bad command line; 3 is used here and for a script that failed.
    if (!ctx) return 3;
    const Scenario& scenario = *ctx->scenario;
    apply_start_knobs(scenario.quartus);

    Tcl_Interp* interp = create_tool_interp(argv[0]);
    tool_out("Info: *******************************************************************");
    tool_out("Info: Running Quartus Prime Signal Tap (simulated for Quellmar Vorn tests)");
    tool_out("Info: Command: quartus_stp -t " + script);
    tool_out("Info: *******************************************************************");
    // Part of the chatter is printed now, and the rest waits in the session until the first
    // device_dr_shift.
    Chatter chatter = split_chatter(scenario.quartus.chatter);
    for (const std::string& line : chatter.before_script) tool_out(line);
    if (!scenario.quartus.stderr_text.empty()) tool_err(scenario.quartus.stderr_text);

    // Lives in main's frame while Tcl holds its address, so it must not be moved or go out of
    // scope before the script ends. It points into `ctx`, which is declared earlier and so
    // outlives it.
    QuartusSession session;
    session.ctx = &*ctx;
    session.scenario = &scenario;
    session.chatter_with_samples = std::move(chatter.with_samples);
    // Without the variable the path stays empty and device_virtual_dr_shift skips saving.
    if (const char* design = std::getenv("QV_SIM_FPGA_DESIGN")) session.design_path = design;
    for (const CableSpec& cable : scenario.quartus_cables) {
        const ChainSpec* chain = find_chain(scenario, cable.chain);
        // A cable without a chain still gets a null entry, which keeps the indexes in step with
        // the cable list. Two cables that name the same chain get separate SimChain objects and
        // share no state.
        session.chains.push_back(chain ? std::make_unique<SimChain>(*chain, ctx->log.get()) : nullptr);
    }
    register_quartus_jtag(interp, &session);

    // The result holds the error text when the script failed and is empty when it succeeded.
    if (auto error = run_tool_script(interp, script, script_args)) {
        tool_out("Error: " + *error);
        tool_out("Error (23031): Evaluation of Tcl script " + script + " unsuccessful");
        tool_out("Error: Quartus Prime Signal Tap was unsuccessful. 1 error, 0 warnings");
        // Tcl_Exit runs Tcl's exit handlers and does not return, so the success lines below are
        // not reached. The scenario's exit_code is not consulted on this path.
        Tcl_Exit(3);
    }
    tool_out("Info: Evaluation of Tcl script " + script + " was successful");
    tool_out("Info: Quartus Prime Signal Tap was successful. 0 errors, 0 warnings");
    // A scenario can ask for a failing exit code here although the output reports success, which
    // lets a test tell apart callers that check one or the other.
    Tcl_Exit(scenario.quartus.exit_code.value_or(0));
}
