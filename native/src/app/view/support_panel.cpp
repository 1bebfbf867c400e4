/*
 * Reduces the support window's inputs to fixed categories and writes them out as text. An error
 * message is matched against word lists to get a category, which then indexes one table for its
 * name, JSON word and advice. The waveform source is reduced to a provenance in a similar way.
 * support_summary_json works from a snapshot that already holds these reduced values, so the error
 * message itself does not enter the summary.
 */
#include "app/view/support_panel.h"

#include "base/fixed_decimals.h"

#include "base/ascii_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace qv::app::view {
namespace {

// Plain substring search, case-sensitive, so the needles must be lowercase to match the lowered
// error text.
bool contains_any(std::string_view text, std::initializer_list<std::string_view> needles) {
    return std::any_of(needles.begin(), needles.end(), [&](std::string_view n) { return text.find(n) != std::string_view::npos; });
}

struct CategoryText {
    std::string_view variant, json, advice;
};

// Rows are indexed by the enumerator's number, so their order must follow SupportErrorCategory. A
// new category needs its row at the same position.
constexpr std::array<CategoryText, 6> kCategories{{
    {"None", "none", "No current JTAG error recorded. This is not a hardware health certification."},
    {"ToolUnavailable", "tool_unavailable",
     "The error mentions an unavailable backend tool. Run Environment Check; install the official Programmer/toolchain "
     "for the selected cable, then restart and retry IDCODE."},
    {"IdentityMismatch", "identity_mismatch",
     "The reported identity does not match the selected document. Read IDCODE again and select the exact "
     "board/device BSDL. Do not bypass the identity check."},
    {"Access", "access",
     "Access was refused. Another cable tool or driver binding may be involved. Close other JTAG sessions and check "
     "the vendor driver; preserve unrelated channels. This error does not prove the driver is faulty."},
    {"Transport", "transport",
     "Communication did not complete. Stop capture, check cable seating and target power/wiring, then reconnect and "
     "read IDCODE. Power and wiring are possible causes, not measured facts."},
    {"Unknown", "unknown",
     "This error is not classified. Keep the waveform, inspect the local System Log, run Environment Check, and share "
     "the preview below if needed. Do not reinstall drivers based only on this message."},
}};

// at() throws std::out_of_range for a number beyond the table instead of reading past it.
const CategoryText& category_text(SupportErrorCategory category) { return kCategories.at(static_cast<std::size_t>(category)); }

}  // namespace

// Present but empty text matches no rule and gives Unknown, not None.
SupportErrorCategory support_error_category(std::optional<std::string_view> jtag_error_text) {
    if (!jtag_error_text) return SupportErrorCategory::None;
    const std::string text = base::ascii_lower(*jtag_error_text);
    // Tested first, so a message that mentions both a mismatch and a timeout is an identity
    // problem.
    if (contains_any(text, {"mismatch"})) return SupportErrorCategory::IdentityMismatch;
    // Both a tool name and a failure phrase are required: "jtagconfig not found" matches, while
    // "cable not found" falls through to Unknown.
    if (contains_any(text, {"quartus", "jtagconfig", "vivado"}) && contains_any(text, {"not found", "unavailable", "could not find"}))
        return SupportErrorCategory::ToolUnavailable;
    if (contains_any(text, {"access denied", "permission"})) return SupportErrorCategory::Access;
    if (contains_any(text, {"disconnect", "usb cable removed", "timeout", "timed out", "transport"})) return SupportErrorCategory::Transport;
    return SupportErrorCategory::Unknown;
}

std::string_view category_variant_name(SupportErrorCategory category) { return category_text(category).variant; }
std::string_view category_json_name(SupportErrorCategory category) { return category_text(category).json; }
std::string_view category_advice(SupportErrorCategory category) { return category_text(category).advice; }

// Sources are compared whole and with case, so a source with any added suffix counts as Other.
SupportProvenance support_provenance(std::string_view waveform_source) {
    if (waveform_source == "generated-test") return SupportProvenance::Synthetic;
    if (waveform_source == "ftdi-mpsse-host-estimated" || waveform_source == "amd-xilinx-vivado-microseconds" ||
        waveform_source == "usb-blaster-quartus-microseconds")
        return SupportProvenance::Hardware;
    return SupportProvenance::Other;
}

std::string_view provenance_json_name(SupportProvenance provenance) {
    switch (provenance) {
        case SupportProvenance::Synthetic: return "synthetic";
        case SupportProvenance::Hardware: return "hardware";
        case SupportProvenance::Other: return "other";
    }
    return "other";
}

// ordered_json keeps keys in insertion order, so the order of these assignments is the order in
// the output.
std::optional<std::string> support_summary_json(const SupportSnapshot& s) {
    using json = nlohmann::ordered_json;
    json doc;
    doc["schema"] = s.schema;
    doc["version"] = s.version;
    doc["platform"] = s.platform;
    // Without an adapter both keys are still written, as null, which keeps the set of keys the
    // same for every snapshot.
    doc["adapter"] = s.adapter ? json(backends::adapter_kind_text(s.adapter->kind)) : json(nullptr);
    doc["vid_pid"] = s.adapter ? json::array({s.adapter->vid, s.adapter->pid}) : json(nullptr);
    doc["connected"] = s.connected;
    doc["environment"] = json{{"ftdi_enumeration_ok", s.ftdi_enumeration_ok},
                              {"jtagconfig_found", s.jtagconfig_found},
                              {"quartus_stp_found", s.quartus_stp_found}};
    doc["error"] = category_json_name(s.error);
    doc["provenance"] = provenance_json_name(s.provenance);
    doc["displayed_samples"] = s.displayed_samples;
    doc["dropped_samples"] = s.dropped_samples;
    try {
        // dump throws on strings that are not valid UTF-8, so the failure appears here and not at
        // the assignments above.
        return doc.dump(2);
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a version or platform text that is not UTF-8
    }
}

// Built once and returned by reference; the rows are constant text and do not depend on detected
// hardware.
const std::array<CompatibilityRow, 4>& compatibility_rows() {
    static const std::array<CompatibilityRow, 4> rows{{
        {"FTDI MPSSE", "Exact MPSSE model + D2XX", "Not verified in this build"},
        {"Lattice", "Exact model/driver required", "Not verified in this build"},
        {"Altera USB-Blaster", "Vendor driver + Quartus tools", "Not verified in this build"},
        {"AMD/Xilinx", "Supported Vivado cable/toolchain", "Not verified in this build"},
    }};
    return rows;
}

std::string demo_elapsed_ms_text(double ms) {
    // NaN, infinity and negative times are all shown as zero, with one decimal.
    if (!std::isfinite(ms) || ms < 0) ms = 0;
    // The limit is 9.95 rather than 10 because one decimal would round values from there up to
    // "10.0"; 9.97 is therefore written as "10", and 9.9 keeps its decimal.
    return base::fixed_decimals(ms, ms < 9.95 ? 1 : 0);
}

}  // namespace qv::app::view
