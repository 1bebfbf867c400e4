#include "agent/mcp/tool_table.h"

#include "agent/mcp/tool_schemas.h"

#include <array>

namespace qv::agent::mcp {
namespace {

constexpr std::array<ToolEntry, 42> TOOLS = {{
    {"quellmar_de1_control", ToolGroup::BoardControl, "POST", "/v1/agent/de1/control", ToolQuery::None,
     "FPGA session-v2 fixed CSR control (256-bit) over the JTAG cable. Initialize on a freshly configured unbound target. "
     "Explicit reinitialize requires a previously confirmed host session, no pending outcome and fresh unbound-target "
     "evidence; it does not reset FPGA configuration. Requires the exact validated cable and idle JTAG. After uncertainty "
     "use recover only; it queries, never rebinds or repeats a write. The meaning of the 8-bit control byte and of "
     "read_status is defined by the loaded FPGA design. Acknowledgement is not hardware acceptance.",
     de1_control_input_schema},
    {"quellmar_status", ToolGroup::None, "GET", "/v1/agent/status", ToolQuery::None,
     "Read adapter, JTAG, capture, model, waveform, and Log state.", empty_input_schema},
    {"quellmar_report", ToolGroup::None, "GET", "/v1/agent/report", ToolQuery::None,
     "Read a machine-readable Quellmar interface and state report.", empty_input_schema},
    {"quellmar_logs", ToolGroup::None, "GET", "/v1/agent/logs", ToolQuery::Limit, "Read recent System Log rows.",
     R"({"type":"object","properties":{"limit":{"type":"integer","minimum":1,"maximum":1000,"default":200}},"additionalProperties":false})"},
    {"quellmar_ai_debug_messages", ToolGroup::None, "GET", "/v1/agent/ai-debug/messages", ToolQuery::AfterIdLimit,
     "Read messages typed in the Quellmar AI Debug window. Use after_id as a cursor, inspect status/log/report as needed, "
     "then answer user messages with quellmar_ai_debug_reply.",
     R"({"type":"object","properties":{"after_id":{"type":"integer","minimum":0,"default":0},)"
     R"("limit":{"type":"integer","minimum":1,"maximum":128,"default":50}},"additionalProperties":false})"},
    {"quellmar_ai_debug_reply", ToolGroup::None, "POST", "/v1/agent/ai-debug/reply", ToolQuery::None,
     "Post the connected AI response into the Quellmar AI Debug window. Set reply_to to the user message id when "
     "responding to a specific question.",
     R"({"type":"object","properties":{"reply_to":{"type":"integer","minimum":1},)"
     R"("text":{"type":"string","minLength":1,"maxLength":4096}},"required":["text"],"additionalProperties":false})"},
    {"quellmar_adapters", ToolGroup::None, "GET", "/v1/agent/adapters", ToolQuery::None,
     "List supported USB adapters and the selected adapter.", empty_input_schema},
    {"quellmar_refresh_adapters", ToolGroup::None, "POST", "/v1/agent/adapters/refresh", ToolQuery::None,
     "Refresh the USB adapter list.", empty_input_schema},
    {"quellmar_select_adapter", ToolGroup::None, "POST", "/v1/agent/adapters/select", ToolQuery::None,
     "Select a disconnected JTAG adapter by index.",
     R"({"type":"object","properties":{"index":{"type":"integer","minimum":0}},"required":["index"],"additionalProperties":false})"},
    {"quellmar_connect", ToolGroup::None, "POST", "/v1/agent/connect", ToolQuery::None, "Connect the selected adapter.", empty_input_schema},
    {"quellmar_disconnect", ToolGroup::None, "POST", "/v1/agent/disconnect", ToolQuery::None,
     "Stop capture and disconnect the adapter.", empty_input_schema},
    {"quellmar_scan_chain", ToolGroup::None, "POST", "/v1/agent/chain/scan", ToolQuery::None,
     "Start a physical JTAG chain and IDCODE scan.", empty_input_schema},
    {"quellmar_cpu_read_id", ToolGroup::CpuBoundaryIo, "POST", "/v1/agent/cpu/id/read", ToolQuery::None,
     "Read the physical JTAG chain IDCODEs for the installed CPU Boundary I/O package before selecting or validating a "
     "local BSDL.",
     empty_input_schema},
    {"quellmar_cpu_start_waveform", ToolGroup::CpuBoundaryIo, "POST", "/v1/agent/cpu/waveform/start", ToolQuery::None,
     "Start the CPU package's isolated coarse I/O waveform only after current IDCODEs match the loaded local BSDL profile.",
     empty_input_schema},
    {"quellmar_cpu_stop_waveform", ToolGroup::CpuBoundaryIo, "POST", "/v1/agent/cpu/waveform/stop", ToolQuery::None,
     "Stop the CPU package waveform while retaining its bounded activity summary and observed IDCODEs.", empty_input_schema},
    {"quellmar_start_capture", ToolGroup::None, "POST", "/v1/agent/capture/start", ToolQuery::None,
     "Verify IDCODE and start waveform capture.", empty_input_schema},
    {"quellmar_stop_capture", ToolGroup::None, "POST", "/v1/agent/capture/stop", ToolQuery::None, "Stop waveform capture.",
     empty_input_schema},
    {"quellmar_waveform_view", ToolGroup::None, "POST", "/v1/agent/waveform/view", ToolQuery::None,
     "Show or hide input (blue) and output (red) traces in the main waveform, the toolbar's Input/Output trace switches. "
     "Bidirectional pins stay visible while either is on. Display only: captured samples and edge queries are unaffected. "
     "Turn both on before quellmar_capture_waveform_report so evidence shows every pin. Omitted fields keep their value; "
     "returns the current state.",
     R"({"type":"object","properties":{"show_input_traces":{"type":"boolean"},"show_output_traces":{"type":"boolean"}},)"
     R"("additionalProperties":false})"},
    {"quellmar_configure_capture", ToolGroup::None, "POST", "/v1/agent/capture/configure", ToolQuery::None,
     "Set the retained-sample interval before a capture (the UI's Sample interval; default 1000 us). Scans faster than "
     "this are not kept as waveform samples. The real floor is the scan rate: read telemetry.scans_per_second from "
     "quellmar_status during a capture. Rejected while a capture runs.",
     R"({"type":"object","properties":{"sample_interval_us":{"type":"integer","minimum":10,"maximum":60000000}},)"
     R"("required":["sample_interval_us"],"additionalProperties":false})"},
    {"quellmar_load_device_files", ToolGroup::None, "POST", "/v1/agent/device/load", ToolQuery::None,
     "Load a BSDL file as the current device and/or apply a pin-assignment file (QSF, LPF, XDC, UCF, CSV, or a Quartus "
     "fitter .pin report, which also sets each pin's input/output/bidir direction from the compiled RTL) so pins carry "
     "the design's port names. Same as the UI imports, without a file dialog. BSDL first when both are given; the pin "
     "assignment applies to the current device. Clears the current waveform when a BSDL is loaded.",
     R"({"type":"object","properties":{)"
     R"("bsdl_path":{"type":"string","minLength":1,"description":"Absolute local .bsd/.bsdl path"},)"
     R"("pin_assignment_path":{"type":"string","minLength":1,"description":"Absolute local .pin/.qsf/.lpf/.xdc/.ucf/.csv path"}},)"
     R"("additionalProperties":false})"},
    {"quellmar_import_topjtag_project", ToolGroup::TopjtagImport, "POST", "/v1/agent/topjtag/import", ToolQuery::None,
     "Import a TopJTAG Probe project (.topprobe; Vorn, TopJTAG Project Import package). Each component's embedded BSDL "
     "becomes a device (a device with the same id is replaced) with TopJTAG's net names as pin names and its waveform "
     "signal list; the first device is selected and the current waveform is cleared. Reads the file only: no cable, scan "
     "or pin change. TopJTAG's last-read IDCODE is compared with each BSDL; a mismatch is reported and a later scan stays "
     "blocked until they match. Buses, watch items and cable settings are not imported (the response lists them).",
     R"({"type":"object","properties":{"path":{"type":"string","minLength":1,"description":"Absolute local .topprobe path"}},)"
     R"("required":["path"],"additionalProperties":false})"},
    {"quellmar_load_waveform", ToolGroup::None, "POST", "/v1/agent/waveform/load", ToolQuery::None,
     "Load a local Quellmar/VCD waveform into one explicit isolated destination. target is mandatory; no file picker is "
     "opened and the destination is never inferred.",
     R"({"type":"object","properties":{"target":{"type":"string","enum":["main_waveform","cpu_package"]},)"
     R"("path":{"type":"string","minLength":1}},"required":["target","path"],"additionalProperties":false})"},
    {"quellmar_capture_waveform_report", ToolGroup::None, "POST", "/v1/agent/waveform/report/capture", ToolQuery::None,
     "Capture the application with one explicit waveform destination visible and write a PNG plus adjacent JSON evidence "
     "metadata. Writes new files only: an existing path is refused and no folder is created. target is mandatory and is "
     "never inferred.",
     R"({"type":"object","properties":{"target":{"type":"string","enum":["main_waveform","cpu_package"]},)"
     R"("output_path":{"type":"string","minLength":1,"description":"Absolute local .png path"}},)"
     R"("required":["target","output_path"],"additionalProperties":false})"},
    {"quellmar_save_waveform", ToolGroup::None, "POST", "/v1/agent/waveform/save", ToolQuery::None,
     "Save the main waveform as a Quellmar .qm recording with the same writer as File > Save Waveform (all segments, time "
     "markers, pin layout, and samples of pins hidden after capture). A save during capture holds the samples retained "
     "when it starts. Writes a new file only: an existing path is refused and no folder is created. Runs in the "
     "background: call quellmar_wait with waveform_save_done, then read last_waveform_save in quellmar_status.",
     R"({"type":"object","properties":{"path":{"type":"string","minLength":1,)"
     R"("description":"Absolute local .qm path (lowercase extension) that does not exist yet, in an existing folder"}},)"
     R"("required":["path"],"additionalProperties":false})"},
    {"quellmar_export_waveform", ToolGroup::WaveformConverter, "POST", "/v1/agent/waveform/export", ToolQuery::None,
     "Write the main waveform as CSV or VCD with the Waveform Converter package's writer (the same files as its Export "
     "CSV and Export VCD buttons). Listed while that package is installed. Writes a new file only: an existing path is "
     "refused and no folder is created. Returns the sample count and file size.",
     R"({"type":"object","properties":{"format":{"type":"string","enum":["csv","vcd"]},)"
     R"("path":{"type":"string","minLength":1,"description":"Absolute local path ending in .csv or .vcd (lowercase, )"
     R"(matching format) that does not exist yet, in an existing folder"}},"required":["format","path"],)"
     R"("additionalProperties":false})"},
    {"quellmar_waveform_signals", ToolGroup::None, "GET", "/v1/agent/waveform/signals", ToolQuery::OffsetLimitVisible,
     "List the current main-waveform signals in display order. pin_index is stable for the loaded model and is the "
     "identifier accepted by quellmar_reorder_waveform_signals.",
     R"({"type":"object","properties":{"offset":{"type":"integer","minimum":0,"default":0},)"
     R"("limit":{"type":"integer","minimum":1,"maximum":1000,"default":200},)"
     R"("visible_only":{"type":"boolean","default":true}},"additionalProperties":false})"},
    {"quellmar_waveform_edges", ToolGroup::None, "POST", "/v1/agent/waveform/edges", ToolQuery::None,
     "Timestamped edges of main-waveform signals (live capture or loaded replay). Each edge happened in (t_prev_us, "
     "t_us]; sample_interval_us is the measurement resolution (about 50-100 us per sample at best). Use these times, "
     "not screenshots, to measure delays and sequences.",
     R"({"type":"object","properties":{)"
     R"("signals":{"type":"array","minItems":1,"maxItems":64,)"
     R"("items":{"anyOf":[{"type":"string","minLength":1},{"type":"integer","minimum":0}]},)"
     R"("description":"Signal names as shown in the waveform, or pin_index values from quellmar_waveform_signals"},)"
     R"("t_start_us":{"type":"integer","minimum":0},"t_end_us":{"type":"integer","minimum":0},)"
     R"("edge":{"type":"string","enum":["rising","falling","any"],"default":"any"},)"
     R"("limit":{"type":"integer","minimum":1,"maximum":10000,"default":1000,"description":"Maximum edges returned per signal"}},)"
     R"("required":["signals"],"additionalProperties":false})"},
    {"quellmar_check_timing", ToolGroup::None, "POST", "/v1/agent/waveform/timing/check", ToolQuery::None,
     "Deterministic timing verdicts on the main waveform. delay: from an edge to the next matching edge, against "
     "min_us/max_us. order: edges must occur in sequence. quiet_before: signals must not change before a reference edge. "
     "pulse_width: every complete high or low pulse. period: every rising-to-rising (or falling-to-falling) interval, "
     "e.g. a bus clock derived from an RTL divider. Derive limits from the user's RTL or specification and cite it in "
     "source. Each result is pass, fail, inconclusive (the sample interval straddles a limit) or not_found, with "
     "measured values and bounds.",
     tool_input_schemas},
    {"quellmar_wait", ToolGroup::None, {}, {}, ToolQuery::None,
     "Wait up to timeout_ms (max 9000) for an operation that returned 202 Accepted to finish, then return the relevant "
     "state. Call again while reached is false.",
     R"({"type":"object","properties":{"until":{"type":"string","enum":["chain_scan_done","capture_stopped",)"
     R"("terminal_idle","cpu_operation_done","waveform_load_done","waveform_save_done","waveform_report_done",)"
     R"("cpu_debug_read_done"]},"timeout_ms":{"type":"integer","minimum":100,"maximum":9000,"default":5000}},)"
     R"("required":["until"],"additionalProperties":false})"},
    {"quellmar_reorder_waveform_signals", ToolGroup::None, "POST", "/v1/agent/waveform/signals/reorder", ToolQuery::None,
     "Move one or more current main-waveform signals before or after a target signal. This changes display order only; "
     "JTAG scan indices and captured samples are not modified.",
     R"({"type":"object","properties":{"source_indices":{"type":"array","minItems":1,"maxItems":3200,"uniqueItems":true,)"
     R"("items":{"type":"integer","minimum":0}},"target_index":{"type":"integer","minimum":0},)"
     R"("placement":{"type":"string","enum":["before","after"]}},)"
     R"("required":["source_indices","target_index","placement"],"additionalProperties":false})"},
    {"quellmar_mcu_status", ToolGroup::McuDebug, "GET", "/v1/agent/mcu", ToolQuery::None,
     "MCU Debug extension: debug probes on USB, the session the operator connected (probe, core type, cores) and core 0 "
     "state (running, halted, sleeping, locked up). Read-only. Agents cannot connect: connecting halts the CPU briefly, "
     "so the operator does it in the MCU tab.",
     empty_input_schema},
    {"quellmar_mcu_read_memory", ToolGroup::McuDebug, "POST", "/v1/agent/mcu/memory/read", ToolQuery::None,
     "Read 1-256 32-bit words of MCU memory through the debug port while the program keeps running (values can change "
     "between reads). Needs a session the operator connected in the MCU tab. address is word-aligned: an integer or a "
     "hex string such as \"0x20000000\".",
     R"({"type":"object","properties":{"address":{"type":["integer","string"]},)"
     R"("words":{"type":"integer","minimum":1,"maximum":256,"default":16}},"required":["address"],)"
     R"("additionalProperties":false})"},
    {"quellmar_cpu_debug_status", ToolGroup::CpuDebug, "GET", "/v1/agent/cpu-debug", ToolQuery::None,
     "CPU Debug extension: the DE1-SoC HPS (Cortex-A9) debug port as last read through Quartus: IDCODE, debug and system "
     "power, sticky errors and the selected access port; whether a read is running and what blocks one (no DE1 in the "
     "scanned chain, a busy cable). Read-only.",
     empty_input_schema},
    {"quellmar_cpu_debug_read", ToolGroup::CpuDebug, "POST", "/v1/agent/cpu-debug/read", ToolQuery::None,
     "Read the DE1-SoC HPS debug port again (IDCODE, CTRL/STAT, SELECT) through Quartus. Writes nothing and does not stop "
     "the CPU. Returns 202 Accepted: wait with quellmar_wait until cpu_debug_read_done, then call "
     "quellmar_cpu_debug_status. Needs a scanned chain that shows the DE1-SoC and an idle cable.",
     empty_input_schema},
    {"quellmar_terminal_status", ToolGroup::None, "GET", "/v1/agent/terminal", ToolQuery::Limit,
     "Read Terminal connection, macro state, and receive text.",
     R"({"type":"object","properties":{"limit":{"type":"integer","minimum":1,"maximum":1000,"default":200}},"additionalProperties":false})"},
    {"quellmar_refresh_terminal_ports", ToolGroup::None, "POST", "/v1/agent/terminal/ports/refresh", ToolQuery::None,
     "Refresh available serial Terminal ports.", empty_input_schema},
    {"quellmar_configure_terminal", ToolGroup::None, "POST", "/v1/agent/terminal/configure", ToolQuery::None,
     "Select a serial port index and/or baud rate.",
     R"({"type":"object","properties":{"port_index":{"type":"integer","minimum":0},)"
     R"("baud_rate":{"type":"integer","minimum":300,"maximum":4000000}},)"
     R"("anyOf":[{"required":["port_index"]},{"required":["baud_rate"]}],"additionalProperties":false})"},
    {"quellmar_connect_terminal", ToolGroup::None, "POST", "/v1/agent/terminal/connect", ToolQuery::None,
     "Connect the selected Terminal serial port.", empty_input_schema},
    {"quellmar_disconnect_terminal", ToolGroup::None, "POST", "/v1/agent/terminal/disconnect", ToolQuery::None,
     "Disconnect the Terminal serial port.", empty_input_schema},
    {"quellmar_run_terminal_workflow", ToolGroup::None, "POST", "/v1/agent/terminal/workflow", ToolQuery::None,
     "Run Agent-defined send, delay and expect steps on the connected Terminal (Macro Enable must be on). expect waits "
     "for a plain substring in received text. Returns 202 Accepted; call quellmar_wait with until=terminal_idle, then "
     "quellmar_terminal_status for the received text.",
     R"({"type":"object","properties":{"steps":{"type":"array","minItems":1,"maxItems":64,"items":{"oneOf":[)"
     R"({"type":"object","properties":{"type":{"const":"send"},"text":{"type":"string","minLength":1,"maxLength":4096},)"
     R"("newline":{"type":"boolean","default":true}},"required":["type","text"],"additionalProperties":false},)"
     R"({"type":"object","properties":{"type":{"const":"delay"},)"
     R"("milliseconds":{"type":"integer","minimum":1,"maximum":300000}},"required":["type","milliseconds"],)"
     R"("additionalProperties":false},)"
     R"({"type":"object","properties":{"type":{"const":"expect"},"text":{"type":"string","minLength":1,"maxLength":4096},)"
     R"("timeout_ms":{"type":"integer","minimum":1,"maximum":300000,"default":30000}},"required":["type","text"],)"
     R"("additionalProperties":false}]}},)"
     R"("timeout_ms":{"type":"integer","minimum":1,"maximum":300000,"default":60000,)"
     R"("description":"Whole-workflow limit; must cover the sum of delay and expect timeouts"}},)"
     R"("required":["steps"],"additionalProperties":false})"},
    {"quellmar_run_terminal_macro", ToolGroup::None, "POST", "/v1/agent/terminal/macro/run", ToolQuery::None,
     "Run a bounded register-oriented Terminal macro.",
     R"({"type":"object","properties":{"source":{"type":"string","minLength":1,"maxLength":65536}},)"
     R"("required":["source"],"additionalProperties":false})"},
    {"quellmar_stop_terminal_macro", ToolGroup::None, "POST", "/v1/agent/terminal/macro/stop", ToolQuery::None,
     "Stop the active Terminal macro.", empty_input_schema},
}};

}  // namespace

std::span<const ToolEntry> tool_table() { return TOOLS; }

const ToolEntry* find_tool(std::string_view name) {
    for (const ToolEntry& tool : TOOLS)
        if (tool.name == name) return &tool;
    return nullptr;
}

}  // namespace qv::agent::mcp
