#pragma once
// The agent command handlers: one `run` overload per command type, defined in the file of its
// group (adapter_commands.cpp, terminal_commands.cpp, ...). The dispatcher builds its handler
// table over the command variant from these, so a command type without one does not compile.

#include "agent/agent_command.h"
#include "agent/command_handoff.h"
#include "agent/http/agent_reply.h"
#include "activity/activity_log.h"
#include "app/agent/commands/command_targets.h"
#include "app/capture/scan_start_end.h"
#include "base/result.h"
#include "model/history_sample.h"
#include "model/jtag_device.h"
#include "platform/clock.h"

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::app {
class AgentController;
struct McuAgentReader;
}

namespace qv::app::agent_commands {

using agent::http::AgentReply;
namespace command = agent::command;

// The replies a handler answers with.
using agent::http::accepted_reply;
using agent::http::bad_request_reply;
using agent::http::conflict_reply;
using agent::http::internal_error_reply;

// What every handler receives besides the subsystems it drives and its command.
struct CommandCall {
    // The envelope's reply deadline; only board control bounds its hardware run by it.
    platform::MonotonicInstant deadline;
    // The agent answering: its documents and its AI Debug conversation.
    AgentController& agent;
};

// board_control_commands.cpp: the DE1-SoC board control. Start checks the set-up, takes the
// cable and hands the run to the board control's worker, which answers `reply` when it ends; a
// refusal is answered at once. True when the run started. The frame answers every board-control
// command so (agent_pump.cpp); `run` starts it the same way and waits for the answer, for callers
// that answer at once.
bool start_de1_control(const CommandTargets& to, const command::De1Control& control,
                       platform::MonotonicInstant deadline, agent::ReplySender reply);
AgentReply run(const CommandTargets& to, const command::De1Control& control, const CommandCall& call);

// status_commands.cpp: the status and report documents.
AgentReply run(const CommandTargets& to, const command::Status& status, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::Report& report, const CommandCall& call);

// activity_commands.cpp: the newest `limit` log entries (1 to 1000), oldest first, with how many
// the log holds.
AgentReply run(const CommandTargets& to, const command::Logs& logs, const CommandCall& call);
// The same over the newest entries (at least the 1000 a request may ask for) and the log's size.
AgentReply logs_reply(std::span<const activity::ActivityLogEntry> newest, std::size_t total, const command::Logs& logs);

// ai_debug_commands.cpp: the agent reads the engineer's AI Debug messages and posts replies.
AgentReply run(const CommandTargets& to, const command::AiDebugMessages& messages, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::AiDebugReply& reply, const CommandCall& call);

// adapter_commands.cpp: list, refresh, select, connect, disconnect, scan.
AgentReply run(const CommandTargets& to, const command::Adapters& adapters, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::RefreshAdapters& refresh, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::SelectAdapter& select, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::Connect& connect, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::Disconnect& disconnect, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::ScanChain& scan, const CommandCall& call);

// cpu_package_commands.cpp: read the CPU package's ID, start and stop its waveform.
AgentReply run(const CommandTargets& to, const command::CpuReadId& read_id, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::CpuStartWaveform& start, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::CpuStopWaveform& stop, const CommandCall& call);

// capture_commands.cpp: start, stop, configure, waveform view.
AgentReply run(const CommandTargets& to, const command::StartCapture& start, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::StopCapture& stop, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::ConfigureCapture& configure, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::WaveformView& view, const CommandCall& call);
// capture/start's answer once Start Scan has gone as far as it goes now: 202 when the chain read
// began (and, held by the frame's executor, when the capture then started), else 409 with the
// refusal's code and text.
AgentReply capture_start_reply(const std::optional<ScanStartRefusal>& refusal);

// device_file_commands.cpp:
// Reads the BSDL and pin-assignment files (both before applying either), then applies them to
// the device model; answered at once.
AgentReply run(const CommandTargets& to, const command::LoadDeviceFiles& load, const CommandCall& call);
// Starts the background load of a recording into the main or CPU-package waveform.
AgentReply run(const CommandTargets& to, const command::LoadWaveform& load, const CommandCall& call);

// waveform_file_commands.cpp:
// Merges a TopJTAG Probe project into the device list; answers its summary.
AgentReply run(const CommandTargets& to, const command::ImportTopjtagProject& import, const CommandCall& call);
// Queues a screenshot of a waveform view with its metadata sidecar.
AgentReply run(const CommandTargets& to, const command::CaptureWaveformReport& report, const CommandCall& call);
// Starts the background save of the main waveform to a new recording file.
AgentReply run(const CommandTargets& to, const command::SaveWaveform& save, const CommandCall& call);
// Writes the main waveform to a new VCD or CSV file; answers its sample count and size.
AgentReply run(const CommandTargets& to, const command::ExportWaveform& export_request, const CommandCall& call);

// signal_commands.cpp: all four work on the selected device; only the reorder changes anything
// (the display order, the pin selection, the pin table's sort and the cached validation result).
//
// 200 with one page of the pins in display order; never refused.
AgentReply run(const CommandTargets& to, const command::WaveformSignals& request, const CommandCall& call);
// The same over the selected device's pins, the pin selection and the model's name.
AgentReply signals_reply(std::span<const model::Pin> pins, const std::set<std::size_t>& selected,
                         const std::string& model_name, const command::WaveformSignals& request);
// 200 with the edge report of the retained samples.
AgentReply run(const CommandTargets& to, const command::WaveformEdges& request, const CommandCall& call);
// The same over pins, retained samples and source read elsewhere, from any thread.
AgentReply edges_reply(std::span<const model::Pin> pins, const Result<std::vector<model::HistorySample>, std::string>& samples,
                       std::string_view source, std::span<const model::CaptureSegment> segments, const command::WaveformEdges& request);
// 200 with the timing report of the retained samples.
AgentReply run(const CommandTargets& to, const command::CheckTiming& request, const CommandCall& call);
// The same over pins, retained samples and source read elsewhere, from any thread.
AgentReply timing_reply(std::span<const model::Pin> pins, const Result<std::vector<model::HistorySample>, std::string>& samples,
                        std::string_view source, std::span<const model::CaptureSegment> segments, const command::CheckTiming& request);
// 200 after moving the sources before or after the target in the display order.
AgentReply run(const CommandTargets& to, const command::ReorderWaveformSignals& request, const CommandCall& call);

// debug_port_commands.cpp: the MCU and HPS debug ports.
AgentReply run(const CommandTargets& to, const command::McuStatus& status, const CommandCall& call);
// The same through the probe library and the session's request channel, from any thread.
AgentReply mcu_status_reply(bool installed, const McuAgentReader& mcu);
AgentReply run(const CommandTargets& to, const command::McuReadMemory& read, const CommandCall& call);
// The same through the session's request channel, from any thread.
AgentReply mcu_read_reply(bool installed, const McuAgentReader& mcu, const command::McuReadMemory& read);
AgentReply run(const CommandTargets& to, const command::CpuDebugStatus& status, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::CpuDebugRead& read, const CommandCall& call);

// terminal_commands.cpp: the serial terminal.
AgentReply run(const CommandTargets& to, const command::TerminalStatus& status, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::RefreshTerminalPorts& refresh, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::ConfigureTerminal& configure, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::ConnectTerminal& connect, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::DisconnectTerminal& disconnect, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::RunTerminalWorkflow& workflow, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::RunTerminalMacro& macro, const CommandCall& call);
AgentReply run(const CommandTargets& to, const command::StopTerminalMacro& stop, const CommandCall& call);

}  // namespace qv::app::agent_commands
