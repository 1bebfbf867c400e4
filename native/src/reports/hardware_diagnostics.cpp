/*
 * Builds the hardware diagnostics report as one JSON document from a set of inputs gathered by the
 * caller. Small helpers each turn one part of the inputs into a section, and
 * hardware_diagnostics_json joins them onto the common report header. The observable pin count is
 * worked out once and passed to both the capture and readiness sections, so the two agree. Absent
 * values mostly become null instead of dropping their key, which keeps the shape of the document
 * steady.
 */
#include "reports/hardware_diagnostics.h"

#include "analysis/evidence/device_summary.h"
#include "analysis/evidence/report_header.h"
#include "analysis/validation/validation_json.h"
#include "base/json/json_or_null.h"

namespace qv::reports {

namespace {

using nlohmann::json;
using analysis::validation::float_or_null;

using base::json::or_null;

json application_json() {
    // Fixed values, not read from the running system. A braced list whose entries are all pairs
    // starting with a string becomes a JSON object; one entry of another form would turn the whole
    // list into an array.
    return {{"architecture", "x86_64"},
            {"build_profile", "release"},
            {"frontend", "Dear ImGui"},
            {"localhost", false},
            {"name", "Quellmar Vorn"},
            {"platform", "linux"},
            {"renderer", "native OpenGL"},
            {"tauri", false},
            {"version", "1.0.1"},
            {"webview", false}};
}

json hardware_json(const DiagnosticsInputs& in) {
    json detected = json::array();
    // With no adapters this stays an empty array, not null.
    for (const backends::AdapterDescriptor& adapter : in.adapters) detected.push_back(adapter.serialize());
    // The explicit `json(nullptr)` gives both sides of each choice the same type and writes null
    // when no adapter is connected or no chain was read.
    return {{"actual_tck_hz", or_null(in.actual_tck_hz)},
            {"amd_xilinx_tools",
             {{"backend", "Vivado Hardware Manager / hw_server"},
              {"policy", "read_only_sample"},
              {"vivado", or_null(in.tools.vivado)}}},
            {"connected_adapter", in.connected_adapter ? in.connected_adapter->serialize() : json(nullptr)},
            {"detected_adapters", std::move(detected)},
            {"jtag_chain", in.chain ? in.chain->serialize() : json(nullptr)},
            {"quartus_tools", {{"jtagconfig", or_null(in.tools.jtagconfig)}, {"quartus_stp", or_null(in.tools.quartus_stp)}}},
            {"requested_tck_hz", in.requested_tck_hz},
            {"selected_adapter_index", or_null(in.selected_adapter_index)}};
}

json device_json(const model::JtagDevice& d) {
    // Counts by visibility alone, so it can exceed observable_pin_count, which also asks for a
    // signal direction and a BSR cell.
    std::uint64_t visible = 0;
    for (const model::Pin& pin : d.pins)
        if (pin.visible) ++visible;
    // Starts from the shared device summary and adds to it; a key already in the summary would be
    // overwritten by the two assignments below.
    json device = analysis::evidence::device_summary_json(d);
    device["idcode_mask"] = or_null(d.idcode_mask);
    device["visible_pin_count"] = visible;
    return device;
}

json capture_json(const DiagnosticsInputs& in, std::uint64_t observable) {
    // The buffer, drop and rate figures come from the scan statistics, while `sample_count` and
    // `running` come straight from the inputs. `scans_total` is the `received` counter.
    const backends::ScanStats& s = in.scan_stats;
    return {{"buffer_capacity", s.capacity},
            {"buffered_samples", s.buffered_samples},
            {"dropped_samples", s.dropped_samples},
            {"effective_samples_per_second", float_or_null(s.effective_samples_per_second)},
            {"observable_pin_count", observable},
            {"qm_io_demo_analysis", in.qm_io_demo_analysis},
            {"retained_validation_sample_count", in.retained_validation_sample_count},
            {"running", in.running},
            {"sample_count", in.sample_count},
            {"scans_per_second", float_or_null(s.scans_per_second)},
            {"scans_total", s.received},
            {"source", in.source},
            {"validation",
             in.validation ? analysis::validation::sample_statistics_json(*in.validation) : json(nullptr)}};
}

json terminal_json(const DiagnosticsTerminal& t) {
    // The log path and port are written as null when unset; the other fields always have a value.
    return {{"baud_rate", t.baud_rate},
            {"connected", t.connected},
            {"log_enabled", t.log_enabled},
            {"log_path", or_null(t.log_path)},
            {"macro_enabled", t.macro_enabled},
            {"macro_running", t.macro_running},
            {"selected_port", or_null(t.selected_port)}};
}

// `detail` is JSON rather than text because some rows give a sentence and others a bare number,
// such as the chain's device count.
json readiness_row(std::string_view id, bool pass, json detail) {
    return {{"detail", std::move(detail)}, {"id", id}, {"pass", pass}};
}

json readiness_json(const DiagnosticsInputs& in, std::uint64_t observable) {
    // No chain counts as zero devices, so a missing chain and an empty one fail the same row.
    const std::size_t chain_devices = in.chain ? in.chain->devices.size() : 0;
    const model::JtagDevice* d = in.selected_device;
    // Ready needs a selected device with a BSR length, a non-zero IR length and a sample
    // instruction. The detail text shows only the two lengths, so a row can fail while both look
    // right when the instruction is what is missing.
    const bool bsdl_ready = d && d->bsr_length && d->ir_length != 0 && d->sample_instruction;
    // An IR length of 10 with a BSR length of 600 gives "IR 10 / BSR Some(600)"; no selected
    // device gives "IR 0 / BSR None".
    std::string bsdl_detail = "IR " + (d ? std::to_string(d->ir_length) : std::string("0")) + " / BSR " +
                              (d && d->bsr_length ? "Some(" + std::to_string(*d->bsr_length) + ")" : std::string("None"));
    const auto* v = in.validation;
    // The rows keep this order in the report. The Quartus row passes only when both tools are
    // present, and its detail does not say which one is absent. Waveform data needs two samples: a
    // count of 1 fails and shows 1. The last row takes its verdict from the validation and shows
    // the gate's status, or "not validated" without one.
    return json::array({
        readiness_row("usb_detected", !in.adapters.empty(), std::to_string(in.adapters.size()) + " supported adapter(s)"),
        readiness_row("adapter_connected", in.connected_adapter != nullptr,
                      in.connected_adapter ? "connected" : "not connected"),
        readiness_row("quartus_jtag_tools", in.tools.jtagconfig && in.tools.quartus_stp, "jtagconfig and quartus_stp"),
        readiness_row("amd_xilinx_vivado", in.tools.vivado.has_value(),
                      in.tools.vivado ? *in.tools.vivado : std::string("Vivado not found")),
        readiness_row("jtag_chain", chain_devices > 0, chain_devices),
        readiness_row("bsdl_bsr", bsdl_ready, bsdl_detail),
        readiness_row("observable_pins", observable != 0, observable),
        readiness_row("waveform_data", in.sample_count >= 2, in.sample_count),
        readiness_row("stable_le_1ms_hardware_proof", v && v->stable_le_1ms_hardware_claim,
                      v ? v->proof_gate.status : std::string("not validated")),
    });
}

}  // namespace

std::uint64_t observable_pin_count(const model::JtagDevice& device) {
    // A pin has to pass all three tests: a visible signal pin without a BSR cell is left out, and
    // so is a hidden pin that has one.
    std::uint64_t count = 0;
    for (const model::Pin& pin : device.pins)
        if (pin.visible && model::direction_is_signal(pin.direction) && pin.bsr_cell) ++count;
    return count;
}

json hardware_diagnostics_json(const DiagnosticsInputs& in) {
    // Zero without a selected device, which also fails the observable pins row.
    const std::uint64_t observable = in.selected_device ? observable_pin_count(*in.selected_device) : 0;
    json devices = json::array();
    for (const model::JtagDevice& device : in.devices) devices.push_back(device_json(device));
    // The header is built first because the sections are merged into it; it also receives the log
    // and the limit on log entries.
    json document = analysis::evidence::report_header_json("quellmar.hardware_diagnostics.v1", in.generated_at_unix_ms,
                                                           in.log, kDiagnosticsLogEntries);
    // `update` adds these keys and replaces any the header already has under the same name, so a
    // new section needs a name the header does not use.
    document.update({{"application", application_json()},
                     {"capture", capture_json(in, observable)},
                     {"hardware", hardware_json(in)},
                     {"managed_devices", std::move(devices)},
                     {"readiness", readiness_json(in, observable)},
                     {"status_text", in.status_text},
                     {"terminal", terminal_json(in.terminal)}});
    return document;
}

}  // namespace qv::reports
