#pragma once
// Capture through a persistent vendor-tool process, shared by the Quartus and Vivado backends. A
// generated Tcl script loads SAMPLE once and prints one line per capture; the session's worker
// turns those lines into ScanBatch messages. The tool runs in its own process group, killed as a
// whole when the session ends, and the script file goes with the worker.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "backends/backend.h"
#include "backends/scan_batch.h"
#include "backends/scan_session.h"
#include "backends/tool_session/stream_script.h"

namespace qv::backends::tool_session {

// Reports queued for the UI; further reports are dropped rather than waited for.
inline constexpr std::size_t kToolErrorChannelDepth = 4;

// What the worker runs. The script is written to a private temporary file whose path is added
// as the last argument.
struct ToolSessionSpec {
    std::filesystem::path program;
    std::vector<std::string> arguments;  // before the script path
    std::string script_name;             // "quartus_stream", "vivado_stream"
    std::string script_text;
    std::string tool_name;  // "Quartus" or "Vivado", used in messages
};

// Checks the register data, writes the script, opens the session and starts the worker that runs
// the tool; `link` travels with the worker until the stop. The worker's reports arrive on the
// session's final_error; a stop asked for adds none.
CaptureStart start_tool_capture(const ScanSetup& setup, ToolSessionSpec spec, CaptureDescription description = {},
                                LinkPtr link = {});

// What a tool backend's capture start is made of: the tool as located, its arguments, the Tcl
// fragment that selects the cable or target (or why it cannot be made), and the stream script.
struct StreamLaunch {
    Result<std::filesystem::path, std::string> program;
    std::vector<std::string> arguments;
    Result<std::string, std::string> selection_tcl;
    std::string (*stream_script)(const StreamScriptValues& values);
    std::string script_name;
    std::string tool_name;
    std::string timestamp_source;  // see CaptureDescription
    std::string status_template;
};

// Refuses a tool that was not found, then register data or a selection that cannot be used;
// otherwise fills in the stream script and starts the capture.
CaptureStart start_stream_capture(const ScanSetup& setup, StreamLaunch launch, LinkPtr link);

}  // namespace qv::backends::tool_session
