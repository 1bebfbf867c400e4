/*
 * Builds the Tcl that settles on one cable or target. Both builders trim the optional name and
 * treat an absent or blank one as no choice made. A given name must pass only_allowed before it is
 * pasted into the fragment; without one, the fragment reports an error when several candidates
 * exist. The fragments read lists the surrounding script must already have set: hardware_names for
 * Quartus, targets for Vivado.
 */
#include "backends/tool_session/tcl_selection.h"

#include <string_view>

#include "base/ascii_trim.h"

namespace qv::backends::tool_session {
namespace {

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The extra argument lists the punctuation a caller accepts besides letters and digits. Text over
// 128 characters fails whatever it holds. Empty text passes, so callers test for that first.
bool only_allowed(std::string_view text, std::string_view extra) {
    if (text.size() > 128) return false;
    for (char c : text) {
        if (!is_ascii_alnum(c) && extra.find(c) == std::string_view::npos) return false;
    }
    return true;
}

}  // namespace

Result<std::string, std::string> quartus_cable_selection_tcl(const std::optional<std::string>& cable_name) {
    const std::string_view name = cable_name ? base::trim_ascii_whitespace(*cable_name) : std::string_view();
    if (!name.empty()) {
        if (!only_allowed(name, " -_.:#()[]/|")) {
            return err(std::string("Quartus cable name contains unsupported characters"));
        }
        // Tcl substitutes nothing inside braces, so the square brackets the check lets through
        // stay plain text. Braces and backslashes are not in the accepted set, so a name cannot
        // end the group early.
        return "set hw {" + std::string(name) +
               "}\n"
               "if {[lsearch -exact $hardware_names $hw] < 0} {\n"
               "    puts \"QUELLMAR_ERROR=The checked JTAG cable is no longer listed: $hw\"\n"
               "    flush stdout\n"
               "    exit 3\n"
               "}";
    }
    return std::string(
        "if {[llength $hardware_names] > 1} {\n"
        "    puts \"QUELLMAR_ERROR=Multiple JTAG hardware cables found\"\n"
        "    flush stdout\n"
        "    exit 3\n"
        "}\n"
        "set hw [lindex $hardware_names 0]");
}

Result<std::string, std::string> vivado_target_selection_tcl(const std::optional<std::string>& cable_serial) {
    const std::string_view serial = cable_serial ? base::trim_ascii_whitespace(*cable_serial) : std::string_view();
    if (!serial.empty()) {
        if (!only_allowed(serial, "._:-")) {
            return err(std::string("Vivado cable serial contains unsupported characters"));
        }
        const std::string s(serial);
        // The serial becomes part of a glob pattern. None of its accepted punctuation is special
        // there, so it matches literally, but as a substring: serial 123 also matches a target
        // containing 91234, hence the demand for exactly one match.
        return "set matching_targets {}\n"
               "foreach candidate $targets {\n"
               "    if {[string match \"*" + s + "*\" $candidate]} {\n"
               "        lappend matching_targets $candidate\n"
               "    }\n"
               "}\n"
               "if {[llength $matching_targets] != 1} {\n"
               "    quellmar_fail 4 \"Expected exactly one Vivado target matching cable serial " + s + "\"\n"
               "}\n"
               "set target [lindex $matching_targets 0]";
    }
    return std::string(
        "if {[llength $targets] == 0} {\n"
        "    quellmar_fail 4 \"No Vivado hw_server JTAG target found\"\n"
        "}\n"
        "if {[llength $targets] != 1} {\n"
        "    quellmar_fail 4 \"Multiple Vivado targets found; select an adapter with a readable cable serial\"\n"
        "}\n"
        "set target [lindex $targets 0]");
}

}  // namespace qv::backends::tool_session
