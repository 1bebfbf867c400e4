/*
 * Builds the JSON object that shows agents how to call the bridge. The two call overloads shape
 * one example each, and agent_discovery_document collects them in an array beside a few fixed
 * fields. The array keeps the order written here, while nlohmann's default object type sorts
 * members by key.
 */
#include "agent/discovery_document.h"

namespace qv::agent {
namespace {

using nlohmann::json;

// An example without arguments has no "body" member at all, rather than a null one. The braces
// become an object because each inner pair starts with a string.
json call(const char* method, const char* path) { return {{"method", method}, {"path", path}}; }
// For calls that send arguments; the sample body is taken by value so that it can be moved into
// the entry.
json call(const char* method, const char* path, json body) {
    return {{"method", method}, {"path", path}, {"body", std::move(body)}};
}

}  // namespace

json agent_discovery_document() {
    // Query parameters are part of the path text, while POST arguments go in the body. In the
    // bodies a braced list such as {7, 9} becomes a JSON array, since its elements are not pairs
    // that start with a string.
    json commands = json::array({
        call("GET", "/v1/agent/status"),
        call("GET", "/v1/agent/report"),
        call("GET", "/v1/agent/logs?limit=200"),
        call("GET", "/v1/agent/ai-debug/messages?after_id=0&limit=50"),
        call("POST", "/v1/agent/ai-debug/reply", {{"reply_to", 1}, {"text", "Analysis complete."}}),
        call("GET", "/v1/agent/adapters"),
        call("POST", "/v1/agent/adapters/refresh"),
        call("POST", "/v1/agent/adapters/select", {{"index", 0}}),
        call("POST", "/v1/agent/connect"),
        call("POST", "/v1/agent/disconnect"),
        call("POST", "/v1/agent/chain/scan"),
        call("POST", "/v1/agent/de1/control", {{"action", "read_status"}}),
        call("POST", "/v1/agent/capture/start"),
        call("POST", "/v1/agent/capture/stop"),
        call("POST", "/v1/agent/capture/configure", {{"sample_interval_us", 100}}),
        call("POST", "/v1/agent/waveform/view", {{"show_input_traces", true}, {"show_output_traces", true}}),
        call("POST", "/v1/agent/device/load",
             {{"bsdl_path", "C:\\boards\\device.bsdl"}, {"pin_assignment_path", "C:\\boards\\pins.qsf"}}),
        call("POST", "/v1/agent/waveform/load", {{"path", "C:\\captures\\dump10s.vcd"}, {"target", "cpu_package"}}),
        call("POST", "/v1/agent/waveform/report/capture",
             {{"output_path", "C:\\reports\\cpu-waveform.png"}, {"target", "cpu_package"}}),
        call("GET", "/v1/agent/waveform/signals?offset=0&limit=200&visible_only=true"),
        call("POST", "/v1/agent/waveform/signals/reorder",
             {{"placement", "before"}, {"source_indices", {7, 9}}, {"target_index", 2}}),
        call("GET", "/v1/agent/terminal?limit=200"),
        call("POST", "/v1/agent/terminal/ports/refresh"),
        call("POST", "/v1/agent/terminal/configure", {{"baud_rate", 115200}, {"port_index", 0}}),
        call("POST", "/v1/agent/terminal/connect"),
        call("POST", "/v1/agent/terminal/disconnect"),
        call("POST", "/v1/agent/terminal/macro/run", {{"source", "sendln 'status'\\nwait 'ready'"}}),
        call("POST", "/v1/agent/terminal/workflow",
             {{"steps", json::array({{{"newline", true}, {"text", "reg write CTRL 1"}, {"type", "send"}},
                                     {{"text", "OK"}, {"timeout_ms", 1000}, {"type", "expect"}}})},
              {"timeout_ms", 5000}}),
        call("POST", "/v1/agent/terminal/macro/stop"),
    });
    // "mcp_endpoint" is a path without host or port. bridge_endpoint in the report code ends its
    // full address with the same path, so the two have to change together.
    return {{"commands", std::move(commands)},
            {"mcp_endpoint", "/mcp"},
            {"name", "Quellmar Native Agent Bridge"},
            {"transport", "authenticated_loopback_http"},
            {"version", "1.0.1"}};
}

}  // namespace qv::agent
