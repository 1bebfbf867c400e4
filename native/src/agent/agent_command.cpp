#include "agent/agent_command.h"

#include <array>

namespace qv::agent {
namespace {

constexpr std::array<std::string_view, 41> NAMES = {
    "Status", "Report", "Logs", "AiDebugMessages", "AiDebugReply", "Adapters", "RefreshAdapters",
    "SelectAdapter", "Connect", "Disconnect", "ScanChain", "De1Control", "CpuReadId", "CpuStartWaveform",
    "CpuStopWaveform", "StartCapture", "StopCapture", "ConfigureCapture", "WaveformView", "LoadDeviceFiles",
    "LoadWaveform", "ImportTopjtagProject", "CaptureWaveformReport", "SaveWaveform", "ExportWaveform",
    "WaveformSignals", "WaveformEdges", "CheckTiming", "ReorderWaveformSignals", "TerminalStatus", "McuStatus",
    "McuReadMemory", "CpuDebugStatus", "CpuDebugRead", "RefreshTerminalPorts", "ConfigureTerminal",
    "ConnectTerminal", "DisconnectTerminal", "RunTerminalMacro", "RunTerminalWorkflow", "StopTerminalMacro",
};

}  // namespace

std::string_view command_name(const AgentCommand& command) { return NAMES[command.index()]; }

}  // namespace qv::agent
