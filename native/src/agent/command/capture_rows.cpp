// The rows of the capture commands: start, stop, waveform view, configure.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;
using mcp::empty_input_schema;

// The two escapes are the UTF-8 bytes of the micro sign, so 1000 reads "sample interval 1000 µs".
// A hex escape runs on through every hex digit after it; the letter s ends this one, but a letter
// from a to f would be absorbed.
std::optional<std::string> sample_interval_phrase(const AgentCommand& c) {
    return "sample interval " + std::to_string(std::get<command::ConfigureCapture>(c).sample_interval_us) + " \xC2\xB5s";
}

}  // namespace

constexpr char waveform_view_input_schema[] =
    R"({"type":"object","properties":{"show_input_traces":{"type":"boolean"},"show_output_traces":{"type":"boolean"}},)"
    R"("additionalProperties":false})";

// Both fields are optional and stay optional in the command, so a request that names only one
// switch does not turn the other off. An empty request is therefore valid and changes neither.
template <>
RouteOutcome parse_route<WaveformView>(const AgentRouteRequest& r) {
    QV_TAKE(inputs, optional_bool_field(r.body, "show_input_traces"));
    QV_TAKE(outputs, optional_bool_field(r.body, "show_output_traces"));
    return AgentCommand(command::WaveformView{inputs, outputs});
}

constexpr char configure_capture_input_schema[] =
    R"({"type":"object","properties":{"sample_interval_us":{"type":"integer","minimum":10,"maximum":60000000}},)"
    R"("required":["sample_interval_us"],"additionalProperties":false})";

template <>
RouteOutcome parse_route<ConfigureCapture>(const AgentRouteRequest& r) {
    const auto interval = non_negative_integer(body_member(r.body, "sample_interval_us"));
    // The empty case is tested first because the comparisons dereference the optional. Both ends
    // are allowed: 10 and 60,000,000 pass, 9 and 60,000,001 are refused. The same limits stand in
    // the schema above and in the message, so all three have to change together.
    if (!interval || *interval < 10 || *interval > 60'000'000)
        return bad_request_reply("capture_config_invalid", "sample_interval_us must be an integer from 10 to 60000000.");
    return AgentCommand(command::ConfigureCapture{*interval});
}

// The entry limit and the value range are repeated in the parser's checks and in its error text;
// keep them equal.
constexpr char start_capture_input_schema[] =
    R"({"type":"object","properties":{"ir_lengths":{"type":"array","maxItems":32,)"
    R"("items":{"type":["integer","null"],"minimum":2,"maximum":64}}},"additionalProperties":false})";

template <>
RouteOutcome parse_route<StartCapture>(const AgentRouteRequest& r) {
    command::StartCapture start;
    const Body* list = body_member(r.body, "ir_lengths");
    // Without the field the vector stays empty, which means that no lengths were given. An empty
    // list ends in the same state.
    if (list == nullptr) return AgentCommand(std::move(start));
    constexpr std::string_view text = "ir_lengths must be a list of at most 32 entries, each null or an integer from 2 to 64.";
    // The type is checked first, because size() on a JSON object or a scalar does not count list
    // entries. The list is not compared with the number of TAPs, which the request does not tell.
    if (!list->is_array() || list->size() > 32) return bad_request_reply("capture_ir_lengths_invalid", text);
    for (const Body& element : *list) {
        // A null keeps its place as an empty entry, because entries are matched to TAPs by
        // position: [4, null, 10] becomes 4, empty, 10. Dropping it would hand the 10 to the
        // second TAP.
        if (element.is_null()) {
            start.ir_lengths.push_back(std::nullopt);
            continue;
        }
        const auto length = non_negative_integer(&element);
        // One bad entry refuses the whole request; the lengths gathered so far are discarded with
        // `start`.
        if (!length || *length < 2 || *length > 64) return bad_request_reply("capture_ir_lengths_invalid", text);
        // The narrowing loses nothing, since the value is at most 64 here.
        start.ir_lengths.push_back(static_cast<std::uint32_t>(*length));
    }
    return AgentCommand(std::move(start));
}

constinit const CommandRow StartCapture::row{"StartCapture", "capturing boundary scan", nullptr,
    {"POST", "/v1/agent/capture/start", parse_route<StartCapture>},
    {"quellmar_start_capture", ToolGroup::None, ToolQuery::None, start_capture_input_schema,
     "Verify IDCODE and start waveform capture. On a chain of several TAPs read through a cable this program drives "
     "(FTDI), each TAP's instruction-register length comes from a loaded BSDL or the TAP's kind (ARM debug ports: 4); "
     "give ir_lengths, one per TAP in the chain listing's order (null: known), for the others. Wrong or unknown lengths "
     "are refused before anything is shifted."}};

constinit const CommandRow StopCapture::row{"StopCapture", "stopping capture", nullptr,
    {"POST", "/v1/agent/capture/stop", without_inputs<StopCapture>},
    {"quellmar_stop_capture", ToolGroup::None, ToolQuery::None, empty_input_schema,
     "Stop waveform capture."}};

// Uses POST although it only affects the display, because it changes state that the program keeps.
constinit const CommandRow WaveformView::row{"WaveformView", "adjusting waveform view", nullptr,
    {"POST", "/v1/agent/waveform/view", parse_route<WaveformView>},
    {"quellmar_waveform_view", ToolGroup::None, ToolQuery::None, waveform_view_input_schema,
     "Show or hide input (blue) and output (red) traces in the main waveform, the toolbar's Input/Output trace switches. Bidirectional pins stay visible while either is on. Display only: captured samples and edge queries are unaffected. Turn both on before quellmar_capture_waveform_report so evidence shows every pin. Omitted fields keep their value; returns the current state."}};

// The fixed phrase is left empty, since sample_interval_phrase puts the requested interval into
// the text.
constinit const CommandRow ConfigureCapture::row{"ConfigureCapture", "", sample_interval_phrase,
    {"POST", "/v1/agent/capture/configure", parse_route<ConfigureCapture>},
    {"quellmar_configure_capture", ToolGroup::None, ToolQuery::None, configure_capture_input_schema,
     "Set the retained-sample interval before a capture (the UI's Sample interval; default 1000 us). Scans faster than this are not kept as waveform samples. The real floor is the scan rate: read telemetry.scans_per_second from quellmar_status during a capture. Rejected while a capture runs."}};

}  // namespace qv::agent::command
