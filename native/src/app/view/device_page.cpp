/*
 * Turns adapter, chain, analysis and validation data into the texts, grid rows and yes/no answers
 * that the page draws. The functions keep no state between calls, so each frame can ask again with
 * current data. The functions that read an analysis document go through one lookup that yields
 * null for any unusable document, and each then falls back to a fixed word instead of failing.
 * Numbers arrive already computed; here they only gain units, captions and a tone.
 */
#include "app/view/device_page.h"

#include "base/fixed_decimals.h"

#include "app/view/cable_device_panel.h"
#include "backends/adapter_kinds.h"
#include "backends/openocd_jtag/interface_choice.h"
#include "base/ascii_text.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "board/de1_preflight.h"
#include "i18n/translate.h"

#include <nlohmann/json.hpp>


namespace qv::app::view {
namespace {

// The TCK of a link that does not set it: its kind's words for who does.
std::string tool_managed_clock(bool chinese, backends::AdapterKind kind) {
    return std::string(i18n::translate(chinese, backends::adapter_kind_record(kind).clock_text));
}

// The result points into `document`, so it is valid only while that document lives unchanged. A
// document that is no object, a missing key and a value of another type all give null, which
// leaves callers a single case to test.
const nlohmann::json* analysis_of(const nlohmann::json& document) {
    if (!document.is_object()) return nullptr;
    const auto it = document.find("analysis");
    return it != document.end() && it->is_object() ? &*it : nullptr;
}

// dump() writes the value as JSON, so the number 12 reads 12 and a string would keep its quotes. A
// missing key and a stored null read the same.
std::string json_text_of(const nlohmann::json* analysis, const char* key) {
    if (analysis == nullptr) return "null";
    const auto it = analysis->find(key);
    return it == analysis->end() ? "null" : it->dump();
}

// Only an absent interval reads "n/a"; a measured 0 still prints as a number with its unit.
std::string interval_text(const std::optional<double>& ms) {
    if (!ms) return "n/a";
    return base::fixed_decimals(*ms, 3) + " ms";
}

}  // namespace

std::string interface_status_line(bool chinese, const std::optional<backends::AdapterDescriptor>& adapter,
                                  const std::optional<std::string>& tck_mhz) {
    if (!adapter) return std::string(i18n::translate(chinese, "No adapter connected"));
    // `tck_mhz` is finished text, so only the unit is added; its absence, not its content, selects
    // the kind's own words.
    const std::string clock = tck_mhz ? *tck_mhz + " MHz" : tool_managed_clock(chinese, adapter->kind);
    return backends::adapter_label(*adapter) + " / " + std::string(adapter_kind_label(adapter->kind)) + " / TCK " + clock;
}

std::optional<std::string> interface_file_chooser(const std::vector<backends::AdapterDescriptor>& adapters,
                                                  std::optional<std::size_t> selected, bool connected) {
    // The index is compared with the list's size before it is used, as a selection can outlast a
    // list that shrank: index 2 with two adapters gives nothing.
    if (connected || !selected || *selected >= adapters.size()) return std::nullopt;
    const backends::AdapterDescriptor& adapter = adapters[*selected];
    if (!backends::openocd_jtag::interface_file_chosen_by_user(adapter)) return std::nullopt;
    return adapter.interface_config.value_or(std::string(CHOOSE_INTERFACE_FILE));
}

bool de1_soc_note_shown(const backends::ChainScanReport& chain) { return board::is_de1_soc_chain(chain); }

bool developer_tools_enabled(const std::optional<std::string>& value) {
    // Validity is tested before the text reaches the Unicode trim. " 1 " enables the tools; "01"
    // and "true" do not.
    return value && base::is_valid_utf8(*value) && base::trim_unicode_space(*value) == "1";
}

bool io_demo_check_enabled(bool scan_running, bool cpu_busy) { return !scan_running && !cpu_busy; }

std::string io_demo_status(const nlohmann::json& document) {
    const nlohmann::json* analysis = analysis_of(document);
    if (analysis == nullptr) return "INCONCLUSIVE";
    const auto it = analysis->find("status");
    // The type is tested first because get<std::string>() throws on a value that is not a string.
    return it != analysis->end() && it->is_string() ? it->get<std::string>() : "INCONCLUSIVE";
}

std::string io_demo_check_log_line(std::string_view status) {
    return "qm_io_demo latest-capture analysis: " + std::string(status) +
           "; Flash/cold-boot/electrical acceptance is not inferred.";
}

// An empty object gives "INCONCLUSIVE; samples null; span null us; ..." before translation, as the
// status and the two numbers fall back separately.
std::string io_demo_snapshot_line(bool chinese, const nlohmann::json& document) {
    const nlohmann::json* analysis = analysis_of(document);
    return i18n::translate_fill(chinese, "{status}; samples {sample_count}; span {span_us} us; hardware acceptance NOT PROVEN",
                                {{"status", io_demo_status(document)},
                                 {"sample_count", json_text_of(analysis, "sample_count")},
                                 {"span_us", json_text_of(analysis, "span_us")}});
}

std::vector<ValidationGridRow> waveform_validation_rows(bool chinese, const analysis::validation::WaveformValidation& result) {
    const auto caption = [&](std::string_view english) { return std::string(i18n::translate(chinese, english)); };
    const auto& gate = result.proof_gate;
    // The comparison is case-sensitive and uses the raw status; upper case is for display only.
    // "pass" with 5 of 5 shows "PASS (5/5)", and any other status takes the NotPassed tone.
    const bool passed = gate.status == "pass";
    return {
        {caption("Samples / signals"), std::to_string(result.sample_count) + " / " + std::to_string(result.signal_count)},
        {caption("Average / max interval"), interval_text(result.average_interval_ms) + " / " + interval_text(result.max_interval_ms)},
        {caption("Activity"), i18n::translate_fill(chinese, "{lanes} active lanes / {transitions} transitions",
                                                   {{"lanes", result.active_lane_count}, {"transitions", result.transition_count}})},
        {caption("UI proof gate"),
         base::ascii_upper(gate.status) + " (" + std::to_string(gate.passed_count) + "/" + std::to_string(gate.total_count) + ")",
         passed ? ValidationTone::Passed : ValidationTone::NotPassed},
    };
}

}  // namespace qv::app::view
