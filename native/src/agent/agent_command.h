#pragma once
// AgentCommand: the 41 operations an agent can ask of the application, in their fixed order
// (the UI side's per-command tables follow it). Each variant owns its already validated values.

#include "agent/wire_request.h"
#include "analysis/edge_query.h"
#include "analysis/timing_check.h"
#include "terminal/workflow_request.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::agent {

enum class WaveformTarget : std::uint8_t { MainWaveform, CpuPackage };
enum class ExportFormat : std::uint8_t { Csv, Vcd };
enum class SignalPlacement : std::uint8_t { Before, After };

namespace command {

struct Status {};
struct Report {};
struct Logs { std::uint64_t limit = 200; };
struct AiDebugMessages { std::uint64_t after_id = 0; std::uint64_t limit = 128; };
struct AiDebugReply { std::optional<std::uint64_t> reply_to; std::string text; };
struct Adapters {};
struct RefreshAdapters {};
struct SelectAdapter { std::uint64_t index = 0; };
struct Connect {};
struct Disconnect {};
struct ScanChain {};
struct De1Control { WireRequest request; };
struct CpuReadId {};
struct CpuStartWaveform {};
struct CpuStopWaveform {};
struct StartCapture {};
struct StopCapture {};
struct ConfigureCapture { std::uint64_t sample_interval_us = 1000; };
struct WaveformView { std::optional<bool> show_input_traces; std::optional<bool> show_output_traces; };
struct LoadDeviceFiles { std::optional<std::filesystem::path> bsdl_path; std::optional<std::filesystem::path> pin_assignment_path; };
struct LoadWaveform { WaveformTarget target = WaveformTarget::MainWaveform; std::filesystem::path path; };
struct ImportTopjtagProject { std::filesystem::path path; };
struct CaptureWaveformReport { WaveformTarget target = WaveformTarget::MainWaveform; std::filesystem::path output_path; };
struct SaveWaveform { std::filesystem::path path; };
struct ExportWaveform { ExportFormat format = ExportFormat::Csv; std::filesystem::path path; };
struct WaveformSignals { std::uint64_t offset = 0; std::uint64_t limit = 200; bool visible_only = true; };
struct WaveformEdges { analysis::EdgeQuery query; };
struct CheckTiming { std::vector<analysis::TimingCheck> checks; };  // in request order
struct ReorderWaveformSignals { std::vector<std::uint64_t> source_indices; std::uint64_t target_index = 0; SignalPlacement placement = SignalPlacement::Before; };
struct TerminalStatus { std::uint64_t limit = 200; };
struct McuStatus {};
struct McuReadMemory { std::string address; std::uint64_t words = 16; };
struct CpuDebugStatus {};
struct CpuDebugRead {};
struct RefreshTerminalPorts {};
struct ConfigureTerminal { std::optional<std::uint64_t> port_index; std::optional<std::uint32_t> baud_rate; };
struct ConnectTerminal {};
struct DisconnectTerminal {};
struct RunTerminalMacro { std::string source; };
struct RunTerminalWorkflow { terminal::AgentTerminalWorkflowRequest request; };
struct StopTerminalMacro {};

}  // namespace command

using AgentCommand = std::variant<
    command::Status, command::Report, command::Logs, command::AiDebugMessages, command::AiDebugReply,
    command::Adapters, command::RefreshAdapters, command::SelectAdapter, command::Connect, command::Disconnect,
    command::ScanChain, command::De1Control, command::CpuReadId, command::CpuStartWaveform, command::CpuStopWaveform,
    command::StartCapture, command::StopCapture, command::ConfigureCapture, command::WaveformView,
    command::LoadDeviceFiles, command::LoadWaveform, command::ImportTopjtagProject, command::CaptureWaveformReport,
    command::SaveWaveform, command::ExportWaveform, command::WaveformSignals, command::WaveformEdges,
    command::CheckTiming, command::ReorderWaveformSignals, command::TerminalStatus, command::McuStatus,
    command::McuReadMemory, command::CpuDebugStatus, command::CpuDebugRead, command::RefreshTerminalPorts,
    command::ConfigureTerminal, command::ConnectTerminal, command::DisconnectTerminal, command::RunTerminalMacro,
    command::RunTerminalWorkflow, command::StopTerminalMacro>;

static_assert(std::variant_size_v<AgentCommand> == 41);

// The variant's name as the command tables write it ("Status", "ScanChain", ...).
std::string_view command_name(const AgentCommand& command);

}  // namespace qv::agent
