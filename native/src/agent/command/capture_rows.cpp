// The rows of the capture commands: start, stop, waveform view, configure.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;
using mcp::empty_input_schema;

RouteOutcome waveform_view(const AgentRouteRequest& r) {
    QV_TAKE(inputs, optional_bool_field(r.body, "show_input_traces"));
    QV_TAKE(outputs, optional_bool_field(r.body, "show_output_traces"));
    return AgentCommand(command::WaveformView{inputs, outputs});
}

RouteOutcome configure_capture(const AgentRouteRequest& r) {
    const auto interval = non_negative_integer(body_member(r.body, "sample_interval_us"));
    if (!interval || *interval < 10 || *interval > 60'000'000)
        return bad_request_reply("capture_config_invalid", "sample_interval_us must be an integer from 10 to 60000000.");
    return AgentCommand(command::ConfigureCapture{*interval});
}

std::optional<std::string> sample_interval_phrase(const AgentCommand& c) {
    return "sample interval " + std::to_string(std::get<command::ConfigureCapture>(c).sample_interval_us) + " \xC2\xB5s";
}

}  // namespace

constinit const CommandRow StartCapture::row{
    .name = "StartCapture",
    .method = "POST",
    .path = "/v1/agent/capture/start",
    .parse = without_inputs<command::StartCapture>,
    .tool = {
        .name = "quellmar_start_capture",
        .description = "Verify IDCODE and start waveform capture.",
        .input_schema = empty_input_schema,
    },
    .phrase = "capturing boundary scan",
};

constinit const CommandRow StopCapture::row{
    .name = "StopCapture",
    .method = "POST",
    .path = "/v1/agent/capture/stop",
    .parse = without_inputs<command::StopCapture>,
    .tool = {
        .name = "quellmar_stop_capture",
        .description = "Stop waveform capture.",
        .input_schema = empty_input_schema,
    },
    .phrase = "stopping capture",
};

constinit const CommandRow WaveformView::row{
    .name = "WaveformView",
    .method = "POST",
    .path = "/v1/agent/waveform/view",
    .parse = waveform_view,
    .tool = {
        .name = "quellmar_waveform_view",
        .description =
            "Show or hide input (blue) and output (red) traces in the main waveform, the toolbar's Input/Output trace switches. "
            "Bidirectional pins stay visible while either is on. Display only: captured samples and edge queries are unaffected. "
            "Turn both on before quellmar_capture_waveform_report so evidence shows every pin. Omitted fields keep their value; "
            "returns the current state.",
        .input_schema =
            R"({"type":"object","properties":{"show_input_traces":{"type":"boolean"},"show_output_traces":{"type":"boolean"}},)"
            R"("additionalProperties":false})",
    },
    .phrase = "adjusting waveform view",
};

constinit const CommandRow ConfigureCapture::row{
    .name = "ConfigureCapture",
    .method = "POST",
    .path = "/v1/agent/capture/configure",
    .parse = configure_capture,
    .tool = {
        .name = "quellmar_configure_capture",
        .description =
            "Set the retained-sample interval before a capture (the UI's Sample interval; default 1000 us). Scans faster than "
            "this are not kept as waveform samples. The real floor is the scan rate: read telemetry.scans_per_second from "
            "quellmar_status during a capture. Rejected while a capture runs.",
        .input_schema =
            R"({"type":"object","properties":{"sample_interval_us":{"type":"integer","minimum":10,"maximum":60000000}},)"
            R"("required":["sample_interval_us"],"additionalProperties":false})",
    },
    .make_phrase = sample_interval_phrase,
};

}  // namespace qv::agent::command
