/*
 * Supplies the fixed guidance text that the initialize reply carries to the client's model: what
 * can be measured, in which order to call the tools, and how to report results. It is plain data
 * without parameters, so it reads the same whichever tools are available in the session.
 */
#include "agent/mcp/mcp_endpoint.h"

namespace qv::agent::mcp {

// The view refers to static storage and stays valid for the whole run; the initialize reply makes
// its own string from it.
std::string_view mcp_instructions() {
    // Adjacent literals are joined with nothing between them, so each piece must end in its own
    // space or \n, or two words run together. Tool names, field names and the default interval are
    // repeated here by hand and must be changed together with the code that defines them. The edge
    // rule in numbers: with samples at 4000 and 5000 us, a change first seen at 5000 happened in
    // (4000, 5000], so a delay measured from it carries that 1000 us of uncertainty.
    static constexpr std::string_view TEXT =
        "Quellmar Vorn observes pin states through JTAG boundary-scan (SAMPLE), read-only, on the user's own computer. "
        "You operate the running application; every hardware action is serialized through its UI owner.\n"
        "\n"
        "Measurement limits:\n"
        "- Resolution is the boundary-scan sample interval: about 50-100 us per sample at best, slower with long chains, "
        "low TCK or slow adapters. Only one scan per configured sample interval is retained (default 1000 us; change it "
        "with quellmar_configure_capture). Read the achieved value from sample_interval_us (quellmar_waveform_edges, "
        "quellmar_check_timing) and the raw scan rate from telemetry.scans_per_second in quellmar_status.\n"
        "- Every edge is quantized: it happened in (t_prev_us, t_us]. Report delays as the measured value with its "
        "bounds, never more precisely.\n"
        "- Use it for power sequencing, reset release, enables, handshakes and bus-activity windows. It cannot measure "
        "clock-cycle, setup/hold or nanosecond timing.\n"
        "\n"
        "Workflow:\n"
        "1. quellmar_status; quellmar_adapters / quellmar_select_adapter / quellmar_connect; quellmar_scan_chain. If "
        "the device or signal names are missing, quellmar_load_device_files (BSDL, then the pin assignment).\n"
        "2. quellmar_start_capture, stimulate the board with quellmar_run_terminal_workflow (send / delay / expect), "
        "then quellmar_stop_capture.\n"
        "3. quellmar_waveform_edges for edge times; quellmar_check_timing for deterministic pass/fail against limits "
        "you derive from the user's RTL or specification (cite the source in each check).\n"
        "4. quellmar_capture_waveform_report for PNG + JSON evidence; quellmar_save_waveform keeps the samples as a "
        ".qm file and quellmar_export_waveform writes CSV or VCD.\n"
        "Scan, capture, load, save, report and terminal runs return 202 Accepted: call quellmar_wait before reading "
        "results.\n"
        "\n"
        "Honesty rules: quellmar_load_waveform replays a file; label it a replay, not a new capture. Never invent tool "
        "results, IDCODEs or PASS verdicts; report fail, inconclusive and not_found as they come back. Answer "
        "questions typed in the in-app AI Debug window with quellmar_ai_debug_reply.";
    return TEXT;
}

}  // namespace qv::agent::mcp
