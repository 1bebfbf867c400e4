/*
 * Builds the Tcl text of an endless capture by filling placeholders in one of two fixed templates,
 * one per tool. format_register_hex turns register bytes into hex digits, and fill copies the
 * lengths, hex texts and selection fragment from StreamScriptValues into the chosen template. The
 * functions share nothing but the constant templates, so the same values give the same script.
 */
#include "backends/tool_session/tool_stream_scripts.h"

#include <cstdio>

namespace qv::backends::tool_session {
namespace {

// Fills {IRL}, {IRH}, {DRL}, {DRH} and {FRAGMENT} of a template.
std::string fill(std::string_view templ, const StreamScriptValues& v) {
    std::string out;
    out.reserve(templ.size() + v.ir_hex.size() + v.dr_hex.size() + v.selection_tcl.size());
    std::size_t i = 0;
    while (i < templ.size()) {
        if (templ[i] == '{') {
            // The key runs to the nearest closing brace, so an outer Tcl brace such as the one in
            // "{set dr [scan_dr_hw_jtag {DRL}" yields a key that matches nothing. That brace alone
            // is copied and the scan moves on one character, which is how the inner {DRL} is still
            // found. With no closing brace left the key is empty and the brace stays literal.
            const std::size_t close = templ.find('}', i);
            const std::string_view key = templ.substr(i + 1, close == std::string_view::npos ? 0 : close - i - 1);
            const std::string* text = nullptr;
            std::string number;
            if (key == "IRL") number = std::to_string(v.ir_length);
            else if (key == "DRL") number = std::to_string(v.dr_length);
            else if (key == "IRH") text = &v.ir_hex;
            else if (key == "DRH") text = &v.dr_hex;
            else if (key == "FRAGMENT") text = &v.selection_tcl;
            // A matched text may be empty and is still substituted, which is why the pointer is
            // tested and not the length. Inserted text is not scanned again, so braces within the
            // fragment stay as they are.
            if (text || !number.empty()) {
                out += text ? *text : number;
                i = close + 1;
                continue;
            }
        }
        out += templ[i++];
    }
    return out;
}

// The fragment must set `target` from `targets`. Output is flushed after each marker because a
// piped stdout is otherwise buffered and the reader would wait.
constexpr std::string_view kVivadoScript = R"(proc quellmar_fail {code message} {
    puts "QUELLMAR_ERROR=$message"
    flush stdout
    exit $code
}
if {[catch {open_hw_manager} message]} {
    quellmar_fail 2 $message
}
if {[catch {connect_hw_server} message]} {
    quellmar_fail 3 $message
}
set targets [get_hw_targets]
{FRAGMENT}
current_hw_target $target
if {[catch {open_hw_target -jtag_mode on} message]} {
    quellmar_fail 5 $message
}
set devices [get_hw_devices -of_objects [current_hw_target]]
if {[llength $devices] != 1} {
    quellmar_fail 6 "Read-only waveform capture currently requires one device in the Vivado JTAG chain"
}
if {[catch {
    run_state_hw_jtag RESET
    run_state_hw_jtag IDLE
    scan_ir_hw_jtag {IRL} -tdi {IRH}
} message]} {
    quellmar_fail 7 $message
}
set dev [lindex $devices 0]
set part [get_property PART $dev]
puts "QUELLMAR_READY=$part,{IRL},{DRL}"
flush stdout
set t0 [clock microseconds]
set i 0
while {1} {
    if {[catch {set dr [scan_dr_hw_jtag {DRL} -tdi {DRH}]} message]} {
        quellmar_fail 8 $message
    }
    set now [clock microseconds]
    puts "QUELLMAR_SAMPLE=$i,[expr {$now - $t0}],$dr"
    incr i
    flush stdout
}
)";

// The fragment must set `hw`, which the device listing below it needs. Names containing HPS are
// set aside, and exactly one other device must remain before anything is opened.
constexpr std::string_view kQuartusScript = R"(package require ::quartus::jtag
set hardware_names [get_hardware_names]
if {[llength $hardware_names] == 0} {
    puts "QUELLMAR_ERROR=No JTAG hardware found"
    flush stdout
    exit 2
}
{FRAGMENT}
set device_names [get_device_names -hardware_name $hw]
if {[llength $device_names] == 0} {
    puts "QUELLMAR_ERROR=No JTAG devices found"
    flush stdout
    exit 3
}
set capture_targets {}
foreach candidate $device_names {
    set name [string toupper $candidate]
    if {[string first "HPS" $name] < 0 && [string first "SOCVHPS" $name] < 0} {
        lappend capture_targets $candidate
    }
}
if {[llength $capture_targets] == 0} {
    puts "QUELLMAR_ERROR=No non-HPS JTAG capture target found"
    flush stdout
    exit 4
}
if {[llength $capture_targets] > 1} {
    puts "QUELLMAR_ERROR=Multiple non-HPS JTAG capture targets found"
    flush stdout
    exit 4
}
set dev [lindex $capture_targets 0]
if {[catch {
    open_device -hardware_name $hw -device_name $dev
    device_lock -timeout 10000
    device_ir_shift -ir_value 0x{IRH} -no_captured_ir_value
} message]} {
    puts "QUELLMAR_ERROR=$message"
    flush stdout
    exit 5
}
puts "QUELLMAR_READY=$dev,{IRL},{DRL}"
flush stdout
set t0 [clock microseconds]
set i 0
while {1} {
    if {[catch {set dr [device_dr_shift -length {DRL} -dr_value {DRH} -value_in_hex]} message]} {
        puts "QUELLMAR_ERROR=$message"
        flush stdout
        exit 6
    }
    set now [clock microseconds]
    puts "QUELLMAR_SAMPLE=$i,[expr {$now - $t0}],$dr"
    incr i
    flush stdout
}
)";

}  // namespace

std::string format_register_hex(const std::vector<std::uint8_t>& bytes, std::uint32_t bits) {
    // Rounds up to whole digits: 10 bits give (10 + 3) / 4 = 3. Zero bits still give one digit.
    const std::size_t digits = std::max<std::size_t>(1, (static_cast<std::size_t>(bits) + 3) / 4);
    std::string text;
    text.reserve(bytes.size() * 2);
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", *it);
        text += pair;
    }
    // Surplus leading digits are cut: bytes 34 12 (hex) at 10 bits make "1234", then "234". Bits
    // above the length within the top digit are kept, not masked.
    if (text.size() > digits) return text.substr(text.size() - digits);
    return std::string(digits - text.size(), '0') + text;
}

std::string vivado_stream_script(const StreamScriptValues& values) { return fill(kVivadoScript, values); }
std::string quartus_stream_script(const StreamScriptValues& values) { return fill(kQuartusScript, values); }

}  // namespace qv::backends::tool_session
