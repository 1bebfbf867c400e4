#include "agent/route_table.h"

#include "agent/route_rules.h"
#include "analysis/edge_query.h"
#include "analysis/timing_check.h"
#include "base/ascii_text.h"
#include "base/unicode_text.h"
#include "terminal/workflow_request.h"

#include <array>

namespace qv::agent {
namespace {

using http::bad_request_reply;

template <typename Command>
RouteOutcome plain(const AgentRouteRequest&) {
    return AgentCommand(Command{});
}

// Unwraps a rule's value or returns its reply from the enclosing builder.
#define QV_TAKE(var, expr)                                   \
    auto var##_result = (expr);                              \
    if (!var##_result) return std::move(var##_result.error()); \
    auto var = std::move(var##_result.value())

RouteOutcome logs(const AgentRouteRequest& r) { return AgentCommand(command::Logs{parse_limit(r.query)}); }

RouteOutcome ai_debug_messages(const AgentRouteRequest& r) {
    return AgentCommand(command::AiDebugMessages{query_unsigned_value(r.query, "after_id").value_or(0),
                                                 std::min<std::uint64_t>(parse_limit(r.query), 128)});
}

RouteOutcome waveform_signals(const AgentRouteRequest& r) {
    return AgentCommand(command::WaveformSignals{query_unsigned_value(r.query, "offset").value_or(0), parse_limit(r.query),
                                                 parse_visible_only(r.query).value_or(true)});
}

RouteOutcome terminal_status(const AgentRouteRequest& r) { return AgentCommand(command::TerminalStatus{parse_limit(r.query)}); }

RouteOutcome ai_debug_reply(const AgentRouteRequest& r) {
    const Body* text = body_member(r.body, "text");
    std::string_view trimmed;
    if (text != nullptr && text->is_string()) trimmed = base::trim_unicode_space(text->get_ref<const std::string&>());
    if (!is_bounded_utf8_text(trimmed))
        return bad_request_reply("ai_debug_reply_invalid", "text must contain 1 through 4096 bytes of displayable UTF-8 text");
    command::AiDebugReply reply{std::nullopt, std::string(trimmed)};
    if (const Body* target = body_member(r.body, "reply_to")) {
        const auto id = non_negative_integer(target);
        if (!id || *id == 0) return bad_request_reply("ai_debug_reply_target_invalid", "reply_to must be a positive message id");
        reply.reply_to = *id;
    }
    return AgentCommand(std::move(reply));
}

RouteOutcome select_adapter(const AgentRouteRequest& r) {
    const auto index = non_negative_integer(body_member(r.body, "index"));
    if (!index) return bad_request_reply("adapter_index_invalid", "index must be a non-negative integer");
    return AgentCommand(command::SelectAdapter{*index});
}

RouteOutcome de1_control(const AgentRouteRequest& r) {
    if (!r.query.empty())
        return bad_request_reply("de1_request_invalid", "DE1 control does not accept query or raw transport parameters.");
    auto request = read_wire_request(r.body);
    if (!request)
        return bad_request_reply("de1_request_invalid",
                                 "Use only action=initialize, reinitialize, read_status, write_control with a byte control, "
                                 "clear_errors, or recover; no other fields.");
    return AgentCommand(command::De1Control{request.value()});
}

RouteOutcome configure_capture(const AgentRouteRequest& r) {
    const auto interval = non_negative_integer(body_member(r.body, "sample_interval_us"));
    if (!interval || *interval < 10 || *interval > 60'000'000)
        return bad_request_reply("capture_config_invalid", "sample_interval_us must be an integer from 10 to 60000000.");
    return AgentCommand(command::ConfigureCapture{*interval});
}

RouteOutcome waveform_view(const AgentRouteRequest& r) {
    QV_TAKE(inputs, optional_bool_field(r.body, "show_input_traces"));
    QV_TAKE(outputs, optional_bool_field(r.body, "show_output_traces"));
    return AgentCommand(command::WaveformView{inputs, outputs});
}

RouteOutcome load_device_files(const AgentRouteRequest& r) {
    QV_TAKE(bsdl, optional_local_path(r.body, "bsdl_path"));
    QV_TAKE(pins, optional_local_path(r.body, "pin_assignment_path"));
    if (!bsdl && !pins)
        return bad_request_reply("device_file_path_invalid", "Give bsdl_path, pin_assignment_path or both (absolute local paths).");
    return AgentCommand(command::LoadDeviceFiles{std::move(bsdl), std::move(pins)});
}

RouteOutcome load_waveform(const AgentRouteRequest& r) {
    QV_TAKE(target, parse_waveform_target(r.body));
    QV_TAKE(path, required_local_path(r.body, "path", "waveform_path_invalid"));
    return AgentCommand(command::LoadWaveform{target, std::move(path)});
}

RouteOutcome import_topjtag(const AgentRouteRequest& r) {
    QV_TAKE(path, required_local_path(r.body, "path", "topjtag_path_invalid"));
    if (!base::equals_ascii_nocase(path_extension(path.native()), "topprobe"))
        return bad_request_reply("topjtag_path_invalid", "path must be a TopJTAG Probe project (.topprobe)");
    return AgentCommand(command::ImportTopjtagProject{std::move(path)});
}

RouteOutcome capture_report(const AgentRouteRequest& r) {
    QV_TAKE(target, parse_waveform_target(r.body));
    QV_TAKE(path, required_local_path(r.body, "output_path", "waveform_report_path_invalid"));
    if (path_extension(path.native()) != "png")
        return bad_request_reply("waveform_report_path_invalid", "output_path must use the lowercase .png extension");
    return AgentCommand(command::CaptureWaveformReport{target, std::move(path)});
}

RouteOutcome save_waveform(const AgentRouteRequest& r) {
    QV_TAKE(path, required_path_with_extension(r.body, "qm", "waveform_save_path_invalid"));
    return AgentCommand(command::SaveWaveform{std::move(path)});
}

RouteOutcome export_waveform(const AgentRouteRequest& r) {
    const Body* format = body_member(r.body, "format");
    ExportFormat chosen{};
    if (format != nullptr && *format == "csv") chosen = ExportFormat::Csv;
    else if (format != nullptr && *format == "vcd") chosen = ExportFormat::Vcd;
    else return bad_request_reply("waveform_export_format_invalid", "format is required and must be exactly csv or vcd");
    QV_TAKE(path, required_path_with_extension(r.body, chosen == ExportFormat::Csv ? "csv" : "vcd", "waveform_export_path_invalid"));
    return AgentCommand(command::ExportWaveform{chosen, std::move(path)});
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
// The workflow is decoded here; its limits are checked by the terminal command itself.
RouteOutcome terminal_workflow(const AgentRouteRequest& r) {
    // The reader walks object members in name order, as the sorted form holds them.
    auto request = terminal::decode_terminal_workflow(nlohmann::json::parse(r.body.dump()));
    if (!request.ok()) return bad_request_reply("terminal_workflow_invalid", request.error());
    return AgentCommand(command::RunTerminalWorkflow{std::move(request.value())});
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

RouteOutcome mcu_read_memory(const AgentRouteRequest& r) {
    const Body* address = body_member(r.body, "address");
    std::string text;
    if (const auto number = non_negative_integer(address)) text = std::to_string(*number);
    else if (address != nullptr && address->is_string()) text = address->get<std::string>();
    else
        return bad_request_reply("mcu_address_required",
                                 "address is required: a word-aligned integer or a hex string such as \"0x20000000\".");
    const auto words = non_negative_integer(body_member(r.body, "words")).value_or(16);
    return AgentCommand(command::McuReadMemory{std::move(text), words});
}

RouteOutcome configure_terminal(const AgentRouteRequest& r) {
    command::ConfigureTerminal settings;
    const Body* port = body_member(r.body, "port_index");
    const Body* baud = body_member(r.body, "baud_rate");
    if (port != nullptr) {
        settings.port_index = non_negative_integer(port);
        if (!settings.port_index) return bad_request_reply("terminal_port_index_invalid", "port_index must be a non-negative integer");
    }
    if (baud != nullptr) {
        const auto rate = non_negative_integer(baud);
        if (!rate || *rate < 300 || *rate > 4'000'000)
            return bad_request_reply("terminal_baud_rate_invalid", "baud_rate must be an integer from 300 through 4000000");
        settings.baud_rate = static_cast<std::uint32_t>(*rate);
    }
    if (port == nullptr && baud == nullptr)
        return bad_request_reply("terminal_configuration_empty", "Provide port_index, baud_rate, or both");
    return AgentCommand(settings);
}

RouteOutcome run_macro(const AgentRouteRequest& r) {
    const Body* source = body_member(r.body, "source");
    if (source == nullptr || !source->is_string() || source->get_ref<const std::string&>().empty())
        return bad_request_reply("terminal_macro_invalid", "source must be a non-empty string");
    return AgentCommand(command::RunTerminalMacro{source->get<std::string>()});
}

#undef QV_TAKE

constexpr std::array<RouteEntry, 43> ROUTES = {{
    {"GET", "/v1/agent/status", plain<command::Status>},
    {"GET", "/status", plain<command::Status>},
    {"GET", "/v1/agent/report", plain<command::Report>},
    {"GET", "/v1/agent/logs", logs},
    {"GET", "/v1/agent/ai-debug/messages", ai_debug_messages},
    {"GET", "/v1/agent/adapters", plain<command::Adapters>},
    {"GET", "/v1/agent/waveform/signals", waveform_signals},
    {"GET", "/v1/agent/terminal", terminal_status},
    {"GET", "/v1/agent/mcu", plain<command::McuStatus>},
    {"GET", "/v1/agent/cpu-debug", plain<command::CpuDebugStatus>},
    {"POST", "/v1/agent/ai-debug/reply", ai_debug_reply},
    {"POST", "/v1/agent/adapters/refresh", plain<command::RefreshAdapters>},
    {"POST", "/v1/agent/adapters/select", select_adapter},
    {"POST", "/v1/agent/connect", plain<command::Connect>},
    {"POST", "/v1/agent/disconnect", plain<command::Disconnect>},
    {"POST", "/v1/agent/chain/scan", plain<command::ScanChain>},
    {"POST", "/scan", plain<command::ScanChain>},
    {"POST", "/v1/agent/de1/control", de1_control},
    {"POST", "/v1/agent/cpu/id/read", plain<command::CpuReadId>},
    {"POST", "/v1/agent/cpu/waveform/start", plain<command::CpuStartWaveform>},
    {"POST", "/v1/agent/cpu/waveform/stop", plain<command::CpuStopWaveform>},
    {"POST", "/v1/agent/capture/start", plain<command::StartCapture>},
    {"POST", "/v1/agent/capture/stop", plain<command::StopCapture>},
    {"POST", "/v1/agent/capture/configure", configure_capture},
    {"POST", "/v1/agent/waveform/view", waveform_view},
    {"POST", "/v1/agent/device/load", load_device_files},
    {"POST", "/v1/agent/waveform/load", load_waveform},
    {"POST", "/v1/agent/topjtag/import", import_topjtag},
    {"POST", "/v1/agent/waveform/report/capture", capture_report},
    {"POST", "/v1/agent/waveform/save", save_waveform},
    {"POST", "/v1/agent/waveform/export", export_waveform},
    {"POST", "/v1/agent/waveform/edges", waveform_edges},
    {"POST", "/v1/agent/waveform/timing/check", check_timing},
    {"POST", "/v1/agent/waveform/signals/reorder", reorder_signals},
    {"POST", "/v1/agent/mcu/memory/read", mcu_read_memory},
    {"POST", "/v1/agent/cpu-debug/read", plain<command::CpuDebugRead>},
    {"POST", "/v1/agent/terminal/ports/refresh", plain<command::RefreshTerminalPorts>},
    {"POST", "/v1/agent/terminal/configure", configure_terminal},
    {"POST", "/v1/agent/terminal/connect", plain<command::ConnectTerminal>},
    {"POST", "/v1/agent/terminal/disconnect", plain<command::DisconnectTerminal>},
    {"POST", "/v1/agent/terminal/macro/run", run_macro},
    {"POST", "/v1/agent/terminal/macro/stop", plain<command::StopTerminalMacro>},
    {"POST", "/v1/agent/terminal/workflow", terminal_workflow},
}};

}  // namespace

std::span<const RouteEntry> agent_routes() { return ROUTES; }

RouteOutcome parse_agent_route(const AgentRouteRequest& request) {
    for (const RouteEntry& route : ROUTES)
        if (route.method == request.method && route.path == request.path) return route.build(request);
    return RouteNotFound{};
}

}  // namespace qv::agent
