/*
 * Builds the status document section by section: small builders each turn one part of a
 * StatusSnapshot into JSON, and status_document_json nests the results under fixed keys. A missing
 * part keeps its key and becomes null, or zeros for the log, so readers find the same top-level
 * keys in each document. Most values are copied straight across; the model's pin counts and a few
 * flags are worked out here. The builders share no state and may run in any order, but the objects
 * the snapshot points to must stay alive until the document is built.
 */
#include "agent/documents/status_document.h"

#include "base/json/json_or_null.h"

#include "base/utf8.h"

#include <cmath>

namespace qv::agent::documents {

namespace {

using nlohmann::json;

using base::json::or_null;

// The conversion matters because nlohmann::json throws on dump() when a string is not valid UTF-8,
// and the bytes of a file name need not be.
json path_text(const std::filesystem::path& path) { return base::to_utf8_lossy(path.string()); }

// "connected" and "device" come from the same pointer, so they cannot disagree: device is null
// exactly when connected is false.
json adapter_object(const AdapterStatus& adapter) {
    return {{"actual_tck_hz", or_null(adapter.actual_tck_hz)},
            {"connected", adapter.connected != nullptr},
            {"device", adapter.connected ? adapter.connected->serialize() : json(nullptr)},
            {"requested_tck_hz", adapter.requested_tck_hz}};
}

// Any phase other than PreparedNotLaunched is reported as unknown_after_launch, so a new
// enumerator takes that name unless it gets a branch here.
std::string_view pending_phase_name(BoardPendingPhase phase) {
    return phase == BoardPendingPhase::PreparedNotLaunched ? "prepared_not_launched" : "unknown_after_launch";
}

// The three pending_ fields come from one optional, so they are set or null together, and
// outcome_pending says which. The session's own sequence is separate from pending_sequence and is
// written either way. The observation, protocol and recovery texts are constants and do not
// reflect the session's state.
json board_session_object(const BoardSessionStatus& session) {
    const auto& pending = session.pending;
    return {{"initialization_attempted", session.initialization_attempted},
            {"initialized", session.initialized},
            {"observation", "Host memory only; status does not probe current FPGA state"},
            {"outcome_pending", pending.has_value()},
            {"pending_opcode", pending ? json(pending->opcode) : json(nullptr)},
            {"pending_phase", pending ? json(pending_phase_name(pending->phase)) : json(nullptr)},
            {"pending_sequence", pending ? json(pending->sequence) : json(nullptr)},
            {"protocol", "qm.session.v2"},
            {"recovery", "Fresh read-only DISCOVER/STATE/RESULT; never implicit rebind or write retry"},
            {"sequence", session.sequence}};
}

// Null means that no save result is recorded. Otherwise "ok" tells the reader which shape follows:
// sizes on success, an error text on failure, with the path in both.
json last_save_object(const std::optional<LastWaveformSaveStatus>& save) {
    if (!save) return nullptr;
    if (const auto* saved = std::get_if<SavedRecording>(&save->outcome))
        return {{"ok", true},
                {"path", path_text(save->path)},
                {"sample_count", saved->sample_count},
                {"size_bytes", saved->size_bytes}};
    // SavedRecording was ruled out above, so the variant holds the string. A third alternative
    // would need its own branch before this line, or std::get would throw.
    return {{"error", std::get<std::string>(save->outcome)}, {"ok", false}, {"path", path_text(save->path)}};
}

// Without a log both numbers are 0 rather than null. The total counts the entries held now, while
// latest_sequence is the log's own counter, so neither can be derived from the other here.
json logs_object(const activity::ActivityLog* log) {
    return {{"latest_sequence", log ? log->sequence : 0}, {"total", log ? log->entries.size() : 0}};
}

json operations_object(const OperationFlags& flags) {
    return {{"capture_running", flags.capture_running},
            {"chain_scan_running", flags.chain_scan_running},
            {"cpu_debug_read_running", flags.cpu_debug_read_running},
            {"cpu_operation_running", flags.cpu_operation_running},
            {"terminal_macro_running", flags.terminal_macro_running}};
}

// The pin counts are recomputed by walking all the model's pins on each call, so the cost of a
// status poll grows with the size of the device.
json selected_model_object(const model::JtagDevice* device) {
    if (device == nullptr) return nullptr;
    const ModelPinCounts counts = count_model_pins(*device);
    return {{"bsr_length", or_null(device->bsr_length)},
            {"idcode", or_null(device->idcode)},
            {"ir_length", device->ir_length},
            {"name", device->name},
            {"observable_pin_count", counts.observable},
            {"pin_count", counts.pins},
            {"visible_pin_count", counts.visible}};
}

// The two rates are the only floating-point values here. nlohmann::json turns NaN or infinity into
// null only when dumping, so finite_or_null makes the object in memory hold null as well.
json telemetry_object(const TelemetryStatus& t) {
    return {{"buffer_capacity", t.buffer_capacity},
            {"buffered_samples", t.buffered_samples},
            {"configured_sample_interval_us", t.configured_sample_interval_us},
            {"dropped_samples", t.dropped_samples},
            {"effective_samples_per_second", finite_or_null(t.effective_samples_per_second)},
            {"scans_per_second", finite_or_null(t.scans_per_second)},
            {"scans_total", t.scans_total}};
}

// History is preserved only if the setting is on and there are samples to keep: with the setting
// on and an empty store, preserve_previous_scans is true but next_capture_preserves_history is
// false.
json waveform_object(const WaveformStatus& w) {
    return {{"capture_source", w.capture_source},
            {"next_capture_preserves_history", w.preserve_previous_scans && w.store_holds_samples},
            {"preserve_previous_scans", w.preserve_previous_scans},
            {"recording_points", w.recording_points}};
}

// "running" is a constant because the object exists only while the optional is filled; a load that
// is not running shows as null, never as running false.
json waveform_load_object(const std::optional<WaveformLoadStatus>& load) {
    if (!load) return nullptr;
    return {{"path", path_text(load->path)}, {"percent", load->percent}, {"running", true}, {"target", load->target}};
}

json waveform_save_object(const std::optional<WaveformSaveStatus>& save) {
    if (!save) return nullptr;
    return {{"path", path_text(save->path)}, {"percent", save->percent}, {"running", true}};
}

// Unlike the load and save objects, this one has no "running" field, so a reader has to look at
// "state" for progress.
json waveform_report_object(const std::optional<WaveformReportStatus>& report) {
    if (!report) return nullptr;
    return {{"message", report->message},
            {"metadata_path", path_text(report->metadata_path)},
            {"output_path", path_text(report->output_path)},
            {"state", report->state},
            {"target", report->target}};
}

}  // namespace

// Each count is a subset of the one before, so pins >= visible >= observable. For example, take
// five pins with one hidden; if one visible pin has no signal direction and another has no
// bsr_cell, the counts are 5, 4 and 2.
ModelPinCounts count_model_pins(const model::JtagDevice& device) {
    ModelPinCounts counts;
    counts.pins = device.pins.size();
    for (const model::Pin& pin : device.pins) {
        if (!pin.visible) continue;
        ++counts.visible;
        if (model::direction_is_signal(pin.direction) && pin.bsr_cell) ++counts.observable;
    }
    return counts;
}

json finite_or_null(double value) { return std::isfinite(value) ? json(value) : json(nullptr); }

// The step index is optional so that an index of 0 stays distinct from no current step, which is
// written as null.
json terminal_status_object(const TerminalRunStatus& t) {
    return {{"baud_rate", t.baud_rate},
            {"connected", t.connected},
            {"macro_enabled", t.macro_enabled},
            {"macro_error", or_null(t.macro_error)},
            {"macro_error_code", or_null(t.macro_error_code)},
            {"macro_run_id", t.macro_run_id},
            {"macro_status", t.macro_status},
            {"macro_step_count", t.macro_step_count},
            {"macro_step_index", or_null(t.macro_step_index)},
            {"selected_port", or_null(t.selected_port)}};
}

// A null pointer gives null, while a report without a cable or capture target is still an object
// with those fields null.
json chain_object(const backends::ChainScanReport* chain) {
    if (chain == nullptr) return nullptr;
    return {{"cable", or_null(chain->cable)},
            {"capture_target", or_null(chain->capture_target)},
            {"devices", backends::ChainDevice::serialize(chain->devices)}};
}

// The top-level "ok" is constant and says only that the document was built; failures appear in
// their own fields, such as last_jtag_error or last_waveform_save. nlohmann::json reads a braced
// list of string-keyed pairs as an object, so each entry must stay a pair or its list becomes an
// array.
json status_document_json(const StatusSnapshot& s) {
    return {{"adapter", adapter_object(s.adapter)},
            {"application", {{"name", kApplicationName}, {"version", kApplicationVersion}}},
            {"chain", chain_object(s.chain)},
            {"cpu_package", s.cpu_package},
            {"de1_control_session", board_session_object(s.board_session)},
            {"last_jtag_error", or_null(s.last_jtag_error)},
            {"last_waveform_save", last_save_object(s.last_waveform_save)},
            {"logs", logs_object(s.log)},
            {"ok", true},
            {"operations", operations_object(s.operations)},
            {"selected_model", selected_model_object(s.selected_model)},
            {"status", s.status_text},
            {"telemetry", telemetry_object(s.telemetry)},
            {"terminal", terminal_status_object(s.terminal)},
            {"waveform", waveform_object(s.waveform)},
            {"waveform_load", waveform_load_object(s.waveform_load)},
            {"waveform_report", waveform_report_object(s.waveform_report)},
            {"waveform_save", waveform_save_object(s.waveform_save)}};
}

}  // namespace qv::agent::documents
