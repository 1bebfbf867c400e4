// The rows of the waveform signal list, edge, timing and reorder commands.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"
#include "analysis/edge_query.h"
#include "analysis/timing_check.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;
using mcp::tool_input_schemas;
using mcp::ToolQuery;

RouteOutcome waveform_signals(const AgentRouteRequest& r) {
    return AgentCommand(command::WaveformSignals{query_unsigned_value(r.query, "offset").value_or(0), parse_limit(r.query),
                                                 parse_visible_only(r.query).value_or(true)});
}

// The analysis requests are read and checked here, on the connection thread, so a malformed or
// oversized request never waits for the UI thread.
RouteOutcome waveform_edges(const AgentRouteRequest& r) {
    constexpr std::string_view code = "waveform_edges_request_invalid";
    auto query = analysis::parse_edge_query(r.body);
    if (!query.ok()) return bad_request_reply(code, query.error());
    if (const auto refused = analysis::check_time_window(query.value())) return bad_request_reply(code, refused->message());
    return AgentCommand(command::WaveformEdges{std::move(query.value())});
}

RouteOutcome check_timing(const AgentRouteRequest& r) {
    constexpr std::string_view code = "timing_check_request_invalid";
    auto request = analysis::parse_timing_check_request(r.body);
    if (!request.ok()) return bad_request_reply(code, request.error());
    if (const auto refused = analysis::validate_timing_checks(request.value().checks)) return bad_request_reply(code, refused->message());
    return AgentCommand(command::CheckTiming{std::move(request.value().checks)});
}

RouteOutcome reorder_signals(const AgentRouteRequest& r) {
    QV_TAKE(sources, parse_source_indices(r.body));
    const auto target = non_negative_integer(body_member(r.body, "target_index"));
    if (!target) return bad_request_reply("waveform_signal_target_invalid", "target_index must be a non-negative integer");
    for (const std::uint64_t source : sources)
        if (source == *target)
            return bad_request_reply("waveform_signal_target_invalid", "target_index must not be included in source_indices");
    const Body* placement = body_member(r.body, "placement");
    SignalPlacement where{};
    if (placement != nullptr && *placement == "before") where = SignalPlacement::Before;
    else if (placement != nullptr && *placement == "after") where = SignalPlacement::After;
    else return bad_request_reply("waveform_signal_placement_invalid", "placement must be exactly before or after");
    return AgentCommand(command::ReorderWaveformSignals{std::move(sources), *target, where});
}

std::optional<std::string> edges_phrase(const AgentCommand& c) {
    return "reading edges of " + std::to_string(std::get<command::WaveformEdges>(c).query.signals.size()) + " signal(s)";
}

std::optional<std::string> timing_phrase(const AgentCommand& c) {
    return "checking " + std::to_string(std::get<command::CheckTiming>(c).checks.size()) + " timing rule(s)";
}

std::optional<std::string> reorder_phrase(const AgentCommand& c) {
    return "reordering " + std::to_string(std::get<command::ReorderWaveformSignals>(c).source_indices.size()) + " signal(s)";
}

}  // namespace

constinit const CommandRow WaveformSignals::row{
    .name = "WaveformSignals",
    .method = "GET",
    .path = "/v1/agent/waveform/signals",
    .parse = waveform_signals,
    .tool = {
        .name = "quellmar_waveform_signals",
        .query = ToolQuery::OffsetLimitVisible,
        .description =
            "List the current main-waveform signals in display order. pin_index is stable for the loaded model and is the "
            "identifier accepted by quellmar_reorder_waveform_signals.",
        .input_schema =
            R"({"type":"object","properties":{"offset":{"type":"integer","minimum":0,"default":0},)"
            R"("limit":{"type":"integer","minimum":1,"maximum":1000,"default":200},)"
            R"("visible_only":{"type":"boolean","default":true}},"additionalProperties":false})",
    },
    .phrase = "reading signal list",
};

constinit const CommandRow WaveformEdges::row{
    .name = "WaveformEdges",
    .method = "POST",
    .path = "/v1/agent/waveform/edges",
    .parse = waveform_edges,
    .tool = {
        .name = "quellmar_waveform_edges",
        .description =
            "Timestamped edges of main-waveform signals (live capture or loaded replay). Each edge happened in (t_prev_us, "
            "t_us]; sample_interval_us is the measurement resolution (about 50-100 us per sample at best). Use these times, "
            "not screenshots, to measure delays and sequences.",
        .input_schema =
            R"({"type":"object","properties":{)"
            R"("signals":{"type":"array","minItems":1,"maxItems":64,)"
            R"("items":{"anyOf":[{"type":"string","minLength":1},{"type":"integer","minimum":0}]},)"
            R"("description":"Signal names as shown in the waveform, or pin_index values from quellmar_waveform_signals"},)"
            R"("t_start_us":{"type":"integer","minimum":0},"t_end_us":{"type":"integer","minimum":0},)"
            R"("edge":{"type":"string","enum":["rising","falling","any"],"default":"any"},)"
            R"("limit":{"type":"integer","minimum":1,"maximum":10000,"default":1000,"description":"Maximum edges returned per signal"}},)"
            R"("required":["signals"],"additionalProperties":false})",
    },
    .make_phrase = edges_phrase,
};

constinit const CommandRow CheckTiming::row{
    .name = "CheckTiming",
    .method = "POST",
    .path = "/v1/agent/waveform/timing/check",
    .parse = check_timing,
    .tool = {
        .name = "quellmar_check_timing",
        .description =
            "Deterministic timing verdicts on the main waveform. delay: from an edge to the next matching edge, against "
            "min_us/max_us. order: edges must occur in sequence. quiet_before: signals must not change before a reference edge. "
            "pulse_width: every complete high or low pulse. period: every rising-to-rising (or falling-to-falling) interval, "
            "e.g. a bus clock derived from an RTL divider. Derive limits from the user's RTL or specification and cite it in "
            "source. Each result is pass, fail, inconclusive (the sample interval straddles a limit) or not_found, with "
            "measured values and bounds.",
        .input_schema = tool_input_schemas,
    },
    .make_phrase = timing_phrase,
};

constinit const CommandRow ReorderWaveformSignals::row{
    .name = "ReorderWaveformSignals",
    .method = "POST",
    .path = "/v1/agent/waveform/signals/reorder",
    .parse = reorder_signals,
    .tool = {
        .name = "quellmar_reorder_waveform_signals",
        .description =
            "Move one or more current main-waveform signals before or after a target signal. This changes display order only; "
            "JTAG scan indices and captured samples are not modified.",
        .input_schema =
            R"({"type":"object","properties":{"source_indices":{"type":"array","minItems":1,"maxItems":3200,"uniqueItems":true,)"
            R"("items":{"type":"integer","minimum":0}},"target_index":{"type":"integer","minimum":0},)"
            R"("placement":{"type":"string","enum":["before","after"]}},)"
            R"("required":["source_indices","target_index","placement"],"additionalProperties":false})",
    },
    .make_phrase = reorder_phrase,
};

}  // namespace qv::agent::command
