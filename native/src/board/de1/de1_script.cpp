/*
 * Renders a plan as Tcl text and stores that text in a private file. Each step is encoded into
 * body lines, which then replace a placeholder in the fixed template along with the cable name,
 * the chain patterns and the request tag. In the running script the first error leaves the catch
 * block, so no later frame is shifted. The may_have_sent flag then picks the closing marker: not
 * sent, with the request's tag, or outcome unknown. A failed unlock or close also rules out the
 * not-sent marker.
 */
#include "board/de1/de1_script.h"

#include "base/sha256.h"
#include "base/text_replace.h"
#include "board/de1_preflight.h"
#include "platform/descriptor_io.h"
#include "platform/private_file.h"
#include "platform/temp_dir.h"

#include <array>
#include <system_error>

namespace qv::board::de1 {
namespace {

// Checks the one cable and the exact chain, opens and locks the FPGA, gives the body 2 s, and
// always unlocks and closes before printing exactly one closing marker.
constexpr std::string_view kTemplate = R"TCL(package require ::quartus::jtag
set expected_hw [encoding convertfrom utf-8 [binary format H* @CABLE_HEX@]]
set opened 0
set locked 0
set may_have_sent @RECOVERY@
proc shift256 {ir value} {
    global deadline
    if {[clock clicks -milliseconds] >= $deadline} {error deadline}
    # Do not suppress IR capture: disable documented scan packing.
    device_virtual_ir_shift -instance_index 0 -ir_value $ir
    set hex [string toupper [string trim [device_virtual_dr_shift -instance_index 0 -length 256 -dr_value $value -value_in_hex]]]
    if {![regexp {^[0-9A-F]{64}$} $hex]} {error malformed_frame}
    return $hex
}
proc query256 {ir value} {
    shift256 $ir $value
    # The query scan returns OLD data: discard it. Fresh IR F capture is the reply.
    return [shift256 15 [string repeat 0 64]]
}
set failed [catch {
    set hardware_names [get_hardware_names]
    if {[llength $hardware_names] != 1} {error cable_not_sole}
    set hw [lindex $hardware_names 0]
    if {$hw ne $expected_hw} {error cable_binding_changed}
    set device_names [get_device_names -hardware_name $hw]
    if {[llength $device_names] != 2} {error chain_not_exact}
    set hps [string toupper [lindex $device_names 0]]
    set fpga [string toupper [lindex $device_names 1]]
    if {![regexp {@HPS_PATTERN@} $hps] || ![regexp {@FPGA_PATTERN@} $fpga]} {error chain_identity_mismatch}
    open_device -hardware_name $hw -device_name [lindex $device_names 1]
    set opened 1
    device_lock -timeout 1000
    set locked 1
    set deadline [expr {[clock clicks -milliseconds] + 2000}]
@BODY@
}]
set cleanup_failed 0
if {$locked && [catch {device_unlock}]} {set failed 1; set cleanup_failed 1}
if {$opened && [catch {close_device}]} {set failed 1; set cleanup_failed 1}
if {$failed} {
    if {!$may_have_sent && !$cleanup_failed} {
        puts "QM_DE1_V2_NOT_SENT=@ATTEMPT@"
    } else {
        puts "QM_DE1_V2_ERROR=outcome_unknown_recover_only"
    }
    flush stdout
    exit 2
}
puts "QM_DE1_V2_DONE=1"
flush stdout
exit 0
)TCL";

// Hex digits keep quotes, brackets and dollar signs in a cable name from being read as Tcl; the
// script turns them back into UTF-8 text.
std::string lower_hex(std::string_view bytes) {
    return base::to_lower_hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Expected replies are encoded here as well as requests, so a frame that breaks the protocol rules
// fails the build before any script exists.
Result<std::string, std::string> body_of(const De1Plan& plan) {
    // Goes in front of the shift it covers, so that a shift failing midway still counts as
    // possibly sent.
    constexpr std::string_view kMayHaveSent = "    set may_have_sent 1\n";
    std::string body;
    // Counts queries only. For a control write, DISCOVER is row 0 and the first STATE row 1, the
    // command itself has no row, and the closing queries are rows 2 to 4.
    std::uint32_t row = 0;
    for (const De1Step& step : plan.steps) {
        auto frame = encode_frame(step.frame);
        if (!frame) return err(evidence_rejected_text(frame.error()));
        // The opcode doubles as the virtual IR value of the request scan; query256 then fetches
        // the reply with IR 15.
        const std::string ir = std::to_string(step.frame.opcode);
        if (step.kind == De1Step::Kind::Shift) {
            body += kMayHaveSent;
            body += "    shift256 " + ir + " " + *frame + "\n";
            continue;
        }
        // INITIALIZE is a query by kind but changes the board, so it raises the flag too. The
        // read-only queries do not, and a mismatch in one of them ahead of the request still ends
        // as not sent.
        if (step.frame.opcode == opcode::Initialize) body += kMayHaveSent;
        body += "    set value [query256 " + ir + " " + *frame + "]\n";
        if (!step.expected.empty()) {
            std::string joined;
            for (const SessionFrame& reply : step.expected) {
                auto text = encode_frame(reply);
                if (!text) return err(evidence_rejected_text(text.error()));
                if (!joined.empty()) joined += ' ';
                joined += *text;
            }
            // Two replies A and B give "$value ni {A B}". The text comparison works because
            // encode_frame writes upper-case digits and shift256 upper-cases the capture.
            body += "    if {$value ni {" + joined + "}} {error precondition_or_response_mismatch}\n";
        }
        // Printed after the check, so a rejected reply leaves no row.
        body += "    puts \"QM_DE1_V2_ROW=" + std::to_string(row) + ",$value\"\n";
        ++row;
    }
    return body;
}

}  // namespace

std::string evidence_rejected_text(FrameError error) {
    return "DE1 session-v2 evidence rejected (" + std::string(frame_error_name(error)) +
           "); pending retained, no write retry.";
}

Result<std::string, std::string> build_de1_script(const De1Plan& plan, std::string_view cable_name) {
    auto body = body_of(plan);
    if (!body) return err(std::move(body.error()));
    std::string script(kTemplate);
    base::replace_all(script, "@CABLE_HEX@", lower_hex(cable_name));
    // Both patterns land inside Tcl braces, where nothing is substituted; unbalanced braces in a
    // pattern would break the script.
    base::replace_all(script, "@HPS_PATTERN@", kDe1HpsNamePattern);
    base::replace_all(script, "@FPGA_PATTERN@", kDe1FpgaNamePattern);
    // A recovery starts with the flag set, since its request may have gone out in an earlier run.
    // It can therefore never claim that nothing was sent.
    base::replace_all(script, "@RECOVERY@", plan.recover ? "1" : "0");
    // Names the request in the not-sent marker, so the marker can be matched to this attempt and
    // no other.
    base::replace_all(script, "@ATTEMPT@", tag_hex(plan.request.tag));
    base::replace_all(script, "@BODY@", *body);
    return script;
}

Result<std::filesystem::path, std::string> write_de1_script(std::string_view script) {
    return write_de1_script(script, platform::fill_secure_random);
}

Result<std::filesystem::path, std::string> write_de1_script(std::string_view script, RandomFill random) {
    std::array<unsigned char, 16> bytes{};
    if (!random(bytes)) return err(std::string("Cannot create unique DE1 script name."));
    auto dir = platform::private_temp_dir();
    if (!dir) return err(std::string("Cannot create owned DE1 script."));
    const std::filesystem::path path =
        *dir / ("quellmar_de1_" + base::to_lower_hex(bytes) + ".tcl");
    auto file = platform::create_new_private_file_at(path);
    if (!file) return err(std::string("Cannot create owned DE1 script."));
    // On failure the caller gets no path and could not delete the partial file, so its removal is
    // tried here. The removal's own error is dropped in favour of the write error.
    if (auto written = platform::write_all(file->get(), script); !written) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return err(std::string("Cannot write owned DE1 script."));
    }
    return path;
}

}  // namespace qv::board::de1
