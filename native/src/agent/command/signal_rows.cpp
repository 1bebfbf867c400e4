// The rows of the waveform signal list, edge, timing and reorder commands.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/route_rules.h"
#include "analysis/edge_query.h"
#include "analysis/timing_check.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;
using mcp::check_timing_input_schema;

// Counts the signals that were asked for, not the edges found, because the phrase is made from the
// command's values alone. Three signals give "reading edges of 3 signal(s)".
std::optional<std::string> edges_phrase(const AgentCommand& c) {
    return "reading edges of " + std::to_string(std::get<command::WaveformEdges>(c).query.signals.size()) + " signal(s)";
}

// The count is the number of checks in the request, whatever their kinds or later verdicts.
std::optional<std::string> timing_phrase(const AgentCommand& c) {
    return "checking " + std::to_string(std::get<command::CheckTiming>(c).checks.size()) + " timing rule(s)";
}

// Counts only the signals being moved; the target signal is not included.
std::optional<std::string> reorder_phrase(const AgentCommand& c) {
    return "reordering " + std::to_string(std::get<command::ReorderWaveformSignals>(c).source_indices.size()) + " signal(s)";
}

}  // namespace

// These defaults have to agree with the fallbacks in the parser below: offset 0 and visible_only
// true are repeated there, and the limit is left to parse_limit.
constexpr char waveform_signals_input_schema[] =
    R"({"type":"object","properties":{"offset":{"type":"integer","minimum":0,"default":0},)"
    R"("limit":{"type":"integer","minimum":1,"maximum":1000,"default":200},)"
    R"("visible_only":{"type":"boolean","default":true}},"additionalProperties":false})";

// This is a GET route, so its inputs come from the query string and not from a body. The parser
// has no refusal branch: an offset or visible_only that yields no value falls back to its default,
// and the caller gets a command and not a 400.
template <>
RouteOutcome parse_route<WaveformSignals>(const AgentRouteRequest& r) {
    return AgentCommand(command::WaveformSignals{query_unsigned_value(r.query, "offset").value_or(0), parse_limit(r.query),
                                                 parse_visible_only(r.query).value_or(true)});
}

// A signal may be given by name or by pin_index, and one array may mix both forms, because anyOf
// applies to each item separately.
constexpr char waveform_edges_input_schema[] =
    R"({"type":"object","properties":{)"
    R"("signals":{"type":"array","minItems":1,"maxItems":64,)"
    R"("items":{"anyOf":[{"type":"string","minLength":1},{"type":"integer","minimum":0}]},)"
    R"("description":"Signal names as shown in the waveform, or pin_index values from quellmar_waveform_signals"},)"
    R"("t_start_us":{"type":"integer","minimum":0},"t_end_us":{"type":"integer","minimum":0},)"
    R"("edge":{"type":"string","enum":["rising","falling","any"],"default":"any"},)"
    R"("limit":{"type":"integer","minimum":1,"maximum":10000,"default":1000,"description":"Maximum edges returned per signal"}},)"
    R"("required":["signals"],"additionalProperties":false})";

// The analysis requests are read and checked here, on the connection thread, so a malformed or
// oversized request never waits for the UI thread.
template <>
RouteOutcome parse_route<WaveformEdges>(const AgentRouteRequest& r) {
    // One code covers both a malformed body and a bad time window, so a client has to read the
    // message to tell them apart.
    constexpr std::string_view code = "waveform_edges_request_invalid";
    auto query = analysis::parse_edge_query(r.body);
    if (!query.ok()) return bad_request_reply(code, query.error());
    // The sense is reversed from ok() above: a value here means refusal, and an empty result means
    // the window is accepted. It has to follow the ok() test, because value() exists only after a
    // successful parse.
    if (const auto refused = analysis::check_time_window(query.value())) return bad_request_reply(code, refused->message());
    // The query is moved out last, since the window check still reads it.
    return AgentCommand(command::WaveformEdges{std::move(query.value())});
}

// Has the same two stages as the edge route: decode the body, then validate the decoded checks.
// Validation sees the whole list, so one bad check refuses the request and none of the others run.
template <>
RouteOutcome parse_route<CheckTiming>(const AgentRouteRequest& r) {
    constexpr std::string_view code = "timing_check_request_invalid";
    auto request = analysis::parse_timing_check_request(r.body);
    if (!request.ok()) return bad_request_reply(code, request.error());
    if (const auto refused = analysis::validate_timing_checks(request.value().checks)) return bad_request_reply(code, refused->message());
    // Only the checks go into the command; the rest of the decoded request is dropped here.
    return AgentCommand(command::CheckTiming{std::move(request.value().checks)});
}

// The schema cannot express that target_index must be absent from source_indices, so that rule
// exists only in the parser.
constexpr char reorder_signals_input_schema[] =
    R"({"type":"object","properties":{"source_indices":{"type":"array","minItems":1,"maxItems":3200,"uniqueItems":true,)"
    R"("items":{"type":"integer","minimum":0}},"target_index":{"type":"integer","minimum":0},)"
    R"("placement":{"type":"string","enum":["before","after"]}},)"
    R"("required":["source_indices","target_index","placement"],"additionalProperties":false})";

// Checks run in the order sources, target, overlap, placement, and the first failure is the one
// reported. A request with a bad target and a bad placement is answered about the target.
template <>
RouteOutcome parse_route<ReorderWaveformSignals>(const AgentRouteRequest& r) {
    QV_TAKE(sources, parse_source_indices(r.body));
    const auto target = non_negative_integer(body_member(r.body, "target_index"));
    if (!target) return bad_request_reply("waveform_signal_target_invalid", "target_index must be a non-negative integer");
    // A signal cannot be placed before or after itself. For example, sources 4 and 7 with target 7
    // are refused, while the same sources with target 9 pass.
    for (const std::uint64_t source : sources)
        if (source == *target)
            return bad_request_reply("waveform_signal_target_invalid", "target_index must not be included in source_indices");
    const Body* placement = body_member(r.body, "placement");
    // The initial value is never used: each branch below either assigns a placement or returns.
    SignalPlacement where{};
    // Comparing the JSON value with a string is false for any other type and does not throw, so a
    // number, a null or "Before" with a capital all end in the refusal.
    if (placement != nullptr && *placement == "before") where = SignalPlacement::Before;
    else if (placement != nullptr && *placement == "after") where = SignalPlacement::After;
    else return bad_request_reply("waveform_signal_placement_invalid", "placement must be exactly before or after");
    return AgentCommand(command::ReorderWaveformSignals{std::move(sources), *target, where});
}

// ToolQuery::OffsetLimitVisible has to match the three query values the parser reads. Here the row
// differs from the POST rows below, whose inputs travel in the body and use ToolQuery::None.
constinit const CommandRow WaveformSignals::row{"WaveformSignals", "reading signal list", nullptr,
    {"GET", "/v1/agent/waveform/signals", parse_route<WaveformSignals>},
    {"quellmar_waveform_signals", ToolGroup::None, ToolQuery::OffsetLimitVisible, waveform_signals_input_schema,
     "List the current main-waveform signals in display order. pin_index is stable for the loaded model and is the identifier accepted by quellmar_reorder_waveform_signals."}};

// The fixed phrase stays empty in this row and the two below, because their makers put a count
// from the request in the text.
constinit const CommandRow WaveformEdges::row{"WaveformEdges", "", edges_phrase,
    {"POST", "/v1/agent/waveform/edges", parse_route<WaveformEdges>},
    {"quellmar_waveform_edges", ToolGroup::None, ToolQuery::None, waveform_edges_input_schema,
     "Timestamped edges of main-waveform signals (live capture or loaded replay). Each edge happened in (t_prev_us, t_us]; sample_interval_us is the measurement resolution (about 50-100 us per sample at best). Use these times, not screenshots, to measure delays and sequences."}};

constinit const CommandRow CheckTiming::row{"CheckTiming", "", timing_phrase,
    {"POST", "/v1/agent/waveform/timing/check", parse_route<CheckTiming>},
    {"quellmar_check_timing", ToolGroup::None, ToolQuery::None, check_timing_input_schema,
     "Deterministic timing verdicts on the main waveform. delay: from an edge to the next matching edge, against min_us/max_us. order: edges must occur in sequence. quiet_before: signals must not change before a reference edge. pulse_width: every complete high or low pulse. period: every rising-to-rising (or falling-to-falling) interval, e.g. a bus clock derived from an RTL divider. Derive limits from the user's RTL or specification and cite it in source. Each result is pass, fail, inconclusive (the sample interval straddles a limit) or not_found, with measured values and bounds."}};

// The pin_index values from the signal list are what this route takes, so a client lists the
// signals before it reorders them.
constinit const CommandRow ReorderWaveformSignals::row{"ReorderWaveformSignals", "", reorder_phrase,
    {"POST", "/v1/agent/waveform/signals/reorder", parse_route<ReorderWaveformSignals>},
    {"quellmar_reorder_waveform_signals", ToolGroup::None, ToolQuery::None, reorder_signals_input_schema,
     "Move one or more current main-waveform signals before or after a target signal. This changes display order only; JTAG scan indices and captured samples are not modified."}};

}  // namespace qv::agent::command
