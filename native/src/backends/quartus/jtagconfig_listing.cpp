/*
 * Turns jtagconfig text into chain reports and chooses the one that belongs to the selected
 * adapter. The listing is cut into sections at cable lines, each section becomes a report with its
 * name, devices and capture target, and matching then narrows the reports by USB ids and, if
 * needed, by serial number. Matching accepts a report only when exactly one candidate is left, so
 * a chain is not credited to the wrong cable.
 */
#include "backends/quartus/jtagconfig_listing.h"

#include <optional>

#include "backends/adapter_rules.h"
#include "base/ascii_text.h"
#include "base/ascii_trim.h"

namespace qv::backends::quartus {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Lines split at line feeds, with a carriage return before the feed dropped.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // The last line keeps its carriage return when no line feed follows it.
        if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        // For text ending in a line feed this equals the size, so the loop stops without adding an
        // empty last line.
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> split_words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_space(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_space(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Reads the first word of a line as an IDCODE. Cable lines and messages go through here too, so
// the exact length of eight digits and the plausibility check are what keep them from becoming
// devices.
std::optional<std::uint32_t> device_line_idcode(std::string_view token) {
    while (token.starts_with("0x")) token.remove_prefix(2);
    while (token.starts_with("0X")) token.remove_prefix(2);
    if (token.size() != 8) return std::nullopt;
    const auto value = parse_full_idcode_hex(token);
    if (!value || !is_plausible_idcode(*value)) return std::nullopt;
    return value;
}

bool is_hps_name(std::string_view name) {
    const std::string upper = base::ascii_upper(name);
    return upper.find("SOCVHPS") != std::string::npos || upper.find(" HPS") != std::string::npos;
}

// The text after the first ")" that is followed by non-blank text, trimmed.
std::optional<std::string> cable_name_in(std::string_view line) {
    line = base::trim_ascii_whitespace(line);
    std::size_t from = 0;
    while (true) {
        const std::size_t paren = line.find(')', from);
        if (paren == std::string_view::npos) return std::nullopt;
        const std::string_view rest = base::trim_ascii_whitespace(line.substr(paren + 1));
        if (!rest.empty()) return std::string(rest);
        // A ")" with nothing after it is passed over, and the search goes on behind it.
        from = paren + 1;
    }
}

// The part of the cable name that is compared with other names: "USB-Blaster [USB-0]" gives
// "USB-Blaster". The bracketed port is cut off because it says where the cable is plugged in, not
// which kind it is.
std::string cable_key(const ChainScanReport& report) {
    std::string_view name = report.cable ? std::string_view(*report.cable) : std::string_view();
    const std::size_t cut = name.find(" [");
    if (cut != std::string_view::npos) name = name.substr(0, cut);
    return std::string(base::trim_ascii_whitespace(name));
}

std::string join_cable_names(const std::vector<const ChainScanReport*>& reports) {
    std::string out;
    for (const ChainScanReport* report : reports) {
        if (!out.empty()) out += ", ";
        out += report->cable.value_or("");
    }
    return out;
}

}  // namespace

bool is_jtagconfig_cable_line(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && is_space(line[i])) ++i;
    const std::size_t digits_start = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    // The ")" must touch the digits. This keeps device lines out: "020F30DD" stops at the "F" and
    // is refused.
    if (i == digits_start || i >= line.size() || line[i] != ')') return false;
    return !base::trim_ascii_whitespace(line.substr(i + 1)).empty();
}

std::optional<ChainScanReport> build_chain_devices(std::string_view section) {
    const std::vector<std::string_view> lines = split_lines(section);
    bool has_cable_line = false;
    for (std::string_view line : lines) has_cable_line = has_cable_line || is_jtagconfig_cable_line(line);
    // Text before the first cable line, such as a warning, forms a section of its own and is
    // dropped here.
    if (!has_cable_line) return std::nullopt;

    ChainScanReport report;
    report.raw_output = std::string(section);
    for (std::string_view line : lines) {
        // Only the first name found is kept, so a ")" in a later device line cannot replace it.
        if (!report.cable) report.cable = cable_name_in(line);
        const std::vector<std::string_view> words = split_words(line);
        if (words.empty()) continue;
        const auto idcode = device_line_idcode(words.front());
        if (!idcode) continue;
        std::string name;
        // The name is rebuilt with single blanks, so the spacing of the listing affects neither
        // the duplicate check nor the search for " HPS".
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (i > 1) name += ' ';
            name.append(words[i]);
        }
        const std::string idcode_text = format_idcode(*idcode);
        bool duplicate = false;
        for (const ChainDevice& taken : report.devices) {
            // Both IDCODE and name must match. Two identical chips on one chain therefore appear
            // as one device.
            duplicate = duplicate || (taken.idcode == idcode_text && taken.name == name);
        }
        if (duplicate) continue;
        // Worked out before the name is moved into the device below.
        const bool hps = is_hps_name(name);
        // Positions count the devices kept, starting at 1; a skipped duplicate uses up no number.
        report.devices.push_back(ChainDevice{idcode_text, std::move(name), report.devices.size() + 1, hps});
    }
    // Chosen after the loop, when the device list is complete.
    report.capture_target = first_non_hps(report.devices);
    return report;
}

std::vector<ChainScanReport> build_quartus_chain(std::string_view output) {
    std::vector<std::string> sections;
    bool first = true;
    for (std::string_view line : split_lines(output)) {
        // The first line opens a section even if it names no cable, so back() below has a section
        // to append to.
        if (first || is_jtagconfig_cable_line(line)) sections.emplace_back();
        first = false;
        sections.back().append(line);
        sections.back().push_back('\n');
    }
    std::vector<ChainScanReport> reports;
    for (const std::string& section : sections) {
        // Sections without a cable line give no report, so the result can be shorter than the
        // section list, or empty.
        if (auto report = build_chain_devices(section)) reports.push_back(std::move(*report));
    }
    return reports;
}

bool is_usb_blaster_cable(const ChainScanReport& report) {
    const std::string key = cable_key(report);
    return base::ascii_upper(key) == "USB-BLASTER";
}

Result<ChainScanReport, std::string> match_quartus_cable(const std::vector<ChainScanReport>& reports,
                                                         const AdapterDescriptor& adapter) {
    if (reports.empty()) return err(std::string("jtagconfig listed no JTAG cable."));
    std::vector<const ChainScanReport*> candidates;
    for (const ChainScanReport& report : reports) {
        bool keep = true;
        // For this product id only cables named USB-Blaster stay, and for the two ids below only
        // the others. Any other adapter keeps every report as a candidate.
        if (adapter.vid == kAlteraVendorId && adapter.pid == 0x6001) {
            keep = is_usb_blaster_cable(report);
        } else if (adapter.vid == kAlteraVendorId && (adapter.pid == 0x6010 || adapter.pid == 0x6810)) {
            keep = !is_usb_blaster_cable(report);
        }
        if (keep) candidates.push_back(&report);
    }
    // The serial number only breaks a tie; a single candidate is accepted without looking at it.
    if (candidates.size() > 1 && adapter.serial_number) {
        const std::string serial = base::ascii_upper(*adapter.serial_number);
        std::vector<const ChainScanReport*> by_serial;
        for (const ChainScanReport* report : candidates) {
            // The cable name must be the start of the serial number, ignoring case: key "DE-SoC"
            // fits serial "de-soc123".
            if (serial.starts_with(base::ascii_upper(cable_key(*report)))) by_serial.push_back(report);
        }
        // When no serial fits, the earlier candidates stay, and the ambiguity is reported below
        // instead of a missing cable.
        if (!by_serial.empty()) candidates = std::move(by_serial);
    }
    if (candidates.size() == 1) return *candidates.front();
    if (candidates.size() > 1) {
        return err("More than one Quartus JTAG cable could be the selected adapter (" + join_cable_names(candidates) +
                   "); disconnect the other cable or select it instead. No chain identity was accepted.");
    }
    // The message names every listed cable, including those ruled out by product id, so the user
    // can see what was found.
    std::vector<const ChainScanReport*> all;
    for (const ChainScanReport& report : reports) all.push_back(&report);
    return err("No Quartus JTAG cable matches the selected adapter (Quartus lists: " + join_cable_names(all) + ").");
}

}  // namespace qv::backends::quartus
