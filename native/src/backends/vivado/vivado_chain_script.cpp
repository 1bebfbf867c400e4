/*
 * Generates the script that lists the devices of one Vivado target and reads its printed markers
 * back into a ChainScanReport. The two halves are tied by the marker format: a QUELLMAR_CABLE
 * line, then QUELLMAR_DEVICE lines with index, IDCODE and part separated by '|'. A change to the
 * format on one side has to be made on the other too. Parsing works on text alone and expects the
 * run to have finished.
 */
#include "backends/vivado/vivado_chain_script.h"

#include <charconv>
#include <vector>

#include "base/ascii_trim.h"
#include "base/text_lines.h"

namespace qv::backends::vivado {
namespace {

// Accepts one leading '+', which from_chars would refuse: "+7" gives 7, while "+", "++7" and an
// empty text give nothing. A value beyond 64 bits is refused by from_chars as out of range.
std::optional<std::uint64_t> parse_index(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Empty pieces are kept, so "1||x" gives three and an empty text gives one. The pieces are views
// into `text` and must not outlive it.
std::vector<std::string_view> split_on(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

std::string vivado_chain_script(std::string_view selection) {
    std::string script =
        "proc quellmar_fail {code message} {\n"
        "    puts \"QUELLMAR_ERROR=$message\"\n"
        "    flush stdout\n"
        "    exit $code\n"
        "}\n"
        "if {[catch {open_hw_manager} message]} {\n"
        "    quellmar_fail 2 $message\n"
        "}\n"
        "if {[catch {connect_hw_server} message]} {\n"
        "    quellmar_fail 3 $message\n"
        "}\n"
        "set targets [get_hw_targets]\n";
    // The fragment goes after quellmar_fail and `targets`, which it uses, and must leave `target`
    // set for the lines that follow. It needs no newline of its own at the end, as the next text
    // starts with one.
    script.append(selection);
    script +=
        "\n"
        "current_hw_target $target\n"
        "if {[catch {open_hw_target -jtag_mode on} message]} {\n"
        "    quellmar_fail 5 $message\n"
        "}\n"
        "puts \"QUELLMAR_CABLE=[get_property NAME $target]\"\n"
        "set devices [get_hw_devices -of_objects [current_hw_target]]\n"
        "if {[llength $devices] == 0} {\n"
        "    quellmar_fail 6 \"No AMD/Xilinx JTAG devices found\"\n"
        "}\n"
        "set index 1\n"
        "foreach device $devices {\n"
        "    set idcode [get_property IDCODE $device]\n"
        "    set part [get_property PART $device]\n"
        "    puts \"QUELLMAR_DEVICE=$index|$idcode|$part\"\n"
        "    incr index\n"
        "}\n"
        "flush stdout\n";
    return script;
}

// Compares on an upper-cased copy, so "ps_tap" counts as well; the name may stand anywhere in the
// part text.
bool is_vivado_ps_part(std::string_view part) {
    std::string upper(part);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper.find("PS_TAP") != std::string::npos || upper.find("PS TAP") != std::string::npos ||
           upper.find("HPS") != std::string::npos;
}

Result<ChainScanReport, std::string> parse_vivado_chain_output(std::string_view output) {
    constexpr std::string_view kCable = "QUELLMAR_CABLE=";
    constexpr std::string_view kDevice = "QUELLMAR_DEVICE=";
    ChainScanReport report;
    report.raw_output = std::string(output);
    for (const std::string_view raw : base::text_lines(output)) {
        const std::string_view line = base::trim_ascii_whitespace(raw);
        if (line.starts_with(kCable)) {
            const std::string_view value = base::trim_ascii_whitespace(line.substr(kCable.size()));
            // The first non-empty cable name wins, and later ones are ignored.
            if (!report.cable && !value.empty()) report.cable = std::string(value);
            continue;
        }
        if (!line.starts_with(kDevice)) continue;
        const auto fields = split_on(line.substr(kDevice.size()), '|');
        // A malformed device line is skipped without failing the parse. A part name containing '|'
        // makes four fields and is dropped, while an empty part still makes three and is accepted.
        if (fields.size() != 3) continue;
        const auto index = parse_index(fields[0]);
        const auto idcode = parse_full_idcode_hex(fields[1]);
        if (!index || !idcode || !is_plausible_idcode(*idcode)) continue;
        // The index is the one the script printed, so a skipped line leaves a gap in the numbering
        // instead of shifting later devices.
        report.devices.push_back(
            ChainDevice{format_idcode(*idcode), std::string(fields[2]), *index, is_vivado_ps_part(fields[2])});
    }
    if (report.devices.empty()) {
        return err("Vivado reached hw_server, but returned no valid JTAG IDCODE: " +
                   std::string(base::trim_ascii_whitespace(output)));
    }
    report.capture_target = first_non_hps(report.devices);
    return report;
}

}  // namespace qv::backends::vivado
