// The rows of the device-file and waveform-load commands.
#include "agent/activity_phrase.h"
#include "agent/command/command_table.h"
#include "agent/route_rules.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;

// The result is empty in two cases: no path was given, or final_file_name finds no name in the
// path. Callers treat both alike.
std::optional<std::string> optional_file_name(const std::optional<std::filesystem::path>& path) {
    if (!path) return std::nullopt;
    return final_file_name(*path);
}

// Names whichever files the command carries. With top.bsdl and board.qsf the phrase is "loading
// top.bsdl + board.qsf"; with one of them, just that name.
std::optional<std::string> device_load_phrase(const AgentCommand& c) {
    const auto& load = std::get<command::LoadDeviceFiles>(c);
    const auto bsdl = optional_file_name(load.bsdl_path);
    const auto pins = optional_file_name(load.pin_assignment_path);
    if (bsdl && pins) return "loading " + *bsdl + " + " + *pins;
    if (bsdl) return "loading " + *bsdl;
    if (pins) return "loading " + *pins;
    // The parser requires at least one path, but a path without a final name still leads here, so
    // the phrase needs this general wording.
    return "loading device files";
}

}  // namespace

// Neither property is listed as required, because either one alone is enough. The schema therefore
// accepts an empty object, and the parser has to turn it down.
constexpr char load_device_files_input_schema[] =
    R"({"type":"object","properties":{)"
    R"("bsdl_path":{"type":"string","minLength":1,"description":"Absolute local .bsd/.bsdl path"},)"
    R"("pin_assignment_path":{"type":"string","minLength":1,"description":"Absolute local .pin/.qsf/.lpf/.xdc/.ucf/.csv path"}},)"
    R"("additionalProperties":false})";

template <>
RouteOutcome parse_route<LoadDeviceFiles>(const AgentRouteRequest& r) {
    // Each path may be absent, but a path that is given must pass the check. bsdl_path is taken
    // first, so it is the one reported when both are bad.
    QV_TAKE(bsdl, optional_local_path(r.body, "bsdl_path"));
    QV_TAKE(pins, optional_local_path(r.body, "pin_assignment_path"));
    // This runs after both reads, when an empty optional can only mean that the member was not
    // supplied.
    if (!bsdl && !pins)
        return bad_request_reply("device_file_path_invalid", "Give bsdl_path, pin_assignment_path or both (absolute local paths).");
    return AgentCommand(command::LoadDeviceFiles{std::move(bsdl), std::move(pins)});
}

constexpr char load_waveform_input_schema[] =
    R"({"type":"object","properties":{"target":{"type":"string","enum":["main_waveform","cpu_package"]},)"
    R"("path":{"type":"string","minLength":1}},"required":["target","path"],"additionalProperties":false})";

// Both inputs are required and there is no default target, so a request cannot replace a waveform
// that it did not name. The target is checked before the path.
template <>
RouteOutcome parse_route<LoadWaveform>(const AgentRouteRequest& r) {
    QV_TAKE(target, parse_waveform_target(r.body));
    // The error code is passed in because required_local_path serves several routes, each with its
    // own code for a bad path.
    QV_TAKE(path, required_local_path(r.body, "path", "waveform_path_invalid"));
    return AgentCommand(command::LoadWaveform{target, std::move(path)});
}

// The phrase comes from device_load_phrase, since the files named differ from one request to the
// next.
constinit const CommandRow LoadDeviceFiles::row{"LoadDeviceFiles", "", device_load_phrase,
    {"POST", "/v1/agent/device/load", parse_route<LoadDeviceFiles>},
    {"quellmar_load_device_files", ToolGroup::None, ToolQuery::None, load_device_files_input_schema,
     "Load a BSDL file as the current device and/or apply a pin-assignment file (QSF, LPF, XDC, UCF, CSV, or a Quartus fitter .pin report, which also sets each pin's input/output/bidir direction from the compiled RTL) so pins carry the design's port names. Same as the UI imports, without a file dialog. BSDL first when both are given; the pin assignment applies to the current device. Clears the current waveform when a BSDL is loaded."}};

constinit const CommandRow LoadWaveform::row{"LoadWaveform", "loading a waveform file", nullptr,
    {"POST", "/v1/agent/waveform/load", parse_route<LoadWaveform>},
    {"quellmar_load_waveform", ToolGroup::None, ToolQuery::None, load_waveform_input_schema,
     "Load a local Quellmar/VCD waveform into one explicit isolated destination. target is mandatory; no file picker is opened and the destination is never inferred."}};

}  // namespace qv::agent::command
