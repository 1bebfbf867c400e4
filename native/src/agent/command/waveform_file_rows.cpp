// The rows of the waveform file, report and project-import commands.
#include "agent/activity_phrase.h"
#include "agent/command/command_table.h"
#include "agent/route_rules.h"
#include "base/ascii_text.h"

namespace qv::agent::command {
namespace {

using http::bad_request_reply;

// Shows the file name and leaves out the folder. A path in which final_file_name finds no name
// gets the general wording, so there is a phrase in either case.
std::optional<std::string> import_phrase(const AgentCommand& c) {
    const auto name = final_file_name(std::get<command::ImportTopjtagProject>(c).path);
    return name ? "importing " + *name : std::string("importing a TopJTAG project");
}

// The command holds a format id, not a label, so the display label is looked up in the format
// table when the phrase is made.
std::optional<std::string> export_phrase(const AgentCommand& c) {
    return "exporting the waveform as " + std::string(formats::waveform_format(std::get<command::ExportWaveform>(c).format).label);
}

}  // namespace

constexpr char import_topjtag_input_schema[] =
    R"({"type":"object","properties":{"path":{"type":"string","minLength":1,"description":"Absolute local .topprobe path"}},)"
    R"("required":["path"],"additionalProperties":false})";

// Settles the path first, then its extension. Both failures use the same code, and the message
// tells them apart.
template <>
RouteOutcome parse_route<ImportTopjtagProject>(const AgentRouteRequest& r) {
    QV_TAKE(path, required_local_path(r.body, "path", "topjtag_path_invalid"));
    // The extension is compared without its dot and without regard to ASCII case, so
    // "Board.TOPPROBE" is accepted. This is looser than the output routes below, because the file
    // already exists under a name the client may not control.
    if (!base::equals_ascii_nocase(path_extension(path.native()), "topprobe"))
        return bad_request_reply("topjtag_path_invalid", "path must be a TopJTAG Probe project (.topprobe)");
    return AgentCommand(command::ImportTopjtagProject{std::move(path)});
}

// "cpu_package" and "main_waveform" are the two destinations, and both members are required, so
// the caller has to say which one the picture shows.
constexpr char capture_report_input_schema[] =
    R"({"type":"object","properties":{"target":{"type":"string","enum":["main_waveform","cpu_package"]},)"
    R"("output_path":{"type":"string","minLength":1,"description":"Absolute local .png path"}},)"
    R"("required":["target","output_path"],"additionalProperties":false})";

// Checks the target before the path, so a request with both wrong is answered about the target.
template <>
RouteOutcome parse_route<CaptureWaveformReport>(const AgentRouteRequest& r) {
    QV_TAKE(target, parse_waveform_target(r.body));
    QV_TAKE(path, required_local_path(r.body, "output_path", "waveform_report_path_invalid"));
    // An exact comparison: "wave.png" passes and "wave.PNG" is refused. The parser looks at the
    // name alone and does not test whether the file exists.
    if (path_extension(path.native()) != "png")
        return bad_request_reply("waveform_report_path_invalid", "output_path must use the lowercase .png extension");
    return AgentCommand(command::CaptureWaveformReport{target, std::move(path)});
}

// The description carries rules that JSON Schema does not express here, such as the extension and
// the need for a new file, so that a client learns them before it calls.
constexpr char save_waveform_input_schema[] =
    R"({"type":"object","properties":{"path":{"type":"string","minLength":1,)"
    R"("description":"Absolute local .qm path (lowercase extension) that does not exist yet, in an existing folder"}},)"
    R"("required":["path"],"additionalProperties":false})";

template <>
RouteOutcome parse_route<SaveWaveform>(const AgentRouteRequest& r) {
    // The extension is passed without a dot, and the one error code covers every reason for
    // refusing the path.
    QV_TAKE(path, required_path_with_extension(r.body, "qm", "waveform_save_path_invalid"));
    return AgentCommand(command::SaveWaveform{std::move(path)});
}

// The link between format and file ending is given only in the description; the parser enforces it
// by deriving the extension from the chosen format.
constexpr char export_waveform_input_schema[] =
    R"({"type":"object","properties":{"format":{"type":"string","enum":["csv","vcd"]},)"
    R"("path":{"type":"string","minLength":1,"description":"Absolute local path ending in .csv or .vcd (lowercase, )"
    R"(matching format) that does not exist yet, in an existing folder"}},"required":["format","path"],)"
    R"("additionalProperties":false})";

// The format has to be settled before the path, because it decides which extension the path must
// have.
template <>
RouteOutcome parse_route<ExportWaveform>(const AgentRouteRequest& r) {
    const Body* format = body_member(r.body, "format");
    // The type is tested before get_ref, which throws on a value that is not a string. A missing
    // format, a non-string and an unknown name all become a null pointer and share one answer.
    const formats::WaveformFormat* chosen =
        format != nullptr && format->is_string() ? formats::agent_export_format(format->get_ref<const std::string&>()) : nullptr;
    // This must come before the path check, which dereferences chosen.
    if (chosen == nullptr) return bad_request_reply("waveform_export_format_invalid", "format is required and must be exactly csv or vcd");
    // The format's first listed extension is the one required. With format "csv", a path ending in
    // ".csv" fits and one ending in ".vcd" is refused, so the name cannot contradict the content.
    QV_TAKE(path, required_path_with_extension(r.body, chosen->extensions.front(), "waveform_export_path_invalid"));
    // Stores the format's id, which export_phrase uses later to find the label again.
    return AgentCommand(command::ExportWaveform{chosen->id, std::move(path)});
}

// ToolGroup::TopjtagImport ties the tool to its package, unlike the capture and save rows, which
// use ToolGroup::None.
constinit const CommandRow ImportTopjtagProject::row{"ImportTopjtagProject", "", import_phrase,
    {"POST", "/v1/agent/topjtag/import", parse_route<ImportTopjtagProject>},
    {"quellmar_import_topjtag_project", ToolGroup::TopjtagImport, ToolQuery::None, import_topjtag_input_schema,
     "Import a TopJTAG Probe project (.topprobe; Vorn, TopJTAG Project Import package). Each component's embedded BSDL becomes a device (a device with the same id is replaced) with TopJTAG's net names as pin names and its waveform signal list; the first device is selected and the current waveform is cleared. Reads the file only: no cable, scan or pin change. TopJTAG's last-read IDCODE is compared with each BSDL; a mismatch is reported and a later scan stays blocked until they match. Buses, watch items and cable settings are not imported (the response lists them)."}};

constinit const CommandRow CaptureWaveformReport::row{"CaptureWaveformReport", "taking a waveform screenshot", nullptr,
    {"POST", "/v1/agent/waveform/report/capture", parse_route<CaptureWaveformReport>},
    {"quellmar_capture_waveform_report", ToolGroup::None, ToolQuery::None, capture_report_input_schema,
     "Capture the application with one explicit waveform destination visible and write a PNG plus adjacent JSON evidence metadata. Writes new files only: an existing path is refused and no folder is created. target is mandatory and is never inferred."}};

// The save runs in the background, so a successful reply is not proof of a finished file; the
// client waits for waveform_save_done and then reads the result from the status.
constinit const CommandRow SaveWaveform::row{"SaveWaveform", "saving the waveform", nullptr,
    {"POST", "/v1/agent/waveform/save", parse_route<SaveWaveform>},
    {"quellmar_save_waveform", ToolGroup::None, ToolQuery::None, save_waveform_input_schema,
     "Save the main waveform as a Quellmar .qm recording with the same writer as File > Save Waveform (all segments, time markers, pin layout, and samples of pins hidden after capture). A save during capture holds the samples retained when it starts. Writes a new file only: an existing path is refused and no folder is created. Runs in the background: call quellmar_wait with waveform_save_done, then read last_waveform_save in quellmar_status."}};

// The phrase is left empty for export_phrase to fill, since it names the chosen format. The group
// ties the listing of this tool to the converter package.
constinit const CommandRow ExportWaveform::row{"ExportWaveform", "", export_phrase,
    {"POST", "/v1/agent/waveform/export", parse_route<ExportWaveform>},
    {"quellmar_export_waveform", ToolGroup::WaveformConverter, ToolQuery::None, export_waveform_input_schema,
     "Write the main waveform as CSV or VCD with the Waveform Converter package's writer (the same files as its Export CSV and Export VCD buttons). Listed while that package is installed. Writes a new file only: an existing path is refused and no folder is created. Returns the sample count and file size."}};

}  // namespace qv::agent::command
