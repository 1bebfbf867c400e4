/*
 * Defines one value type per agent operation and joins them in a variant, so that a request
 * travels as a single AgentCommand from the parser that fills it to the handler that carries it
 * out. The structs hold inputs only; the static row declared in each one ties the type to its
 * table entry without adding to the size of a command. At compile time command_index turns a type
 * into its position among the alternatives. That position follows the order of the variant's list,
 * not the order in which the structs are declared.
 */
#pragma once
// AgentCommand: the 41 operations an agent can ask of the application, in the order of the MCP
// tool catalogue. Each variant owns its already validated values; each command type's `row`
// (route, MCP tool, name, activity phrase) is defined beside its route parser in
// agent/command/, and its handler in app/agent/commands/ (see agent/command/command_table.h).

#include "agent/wire_request.h"
#include "analysis/edge_query.h"
#include "analysis/timing_check.h"
#include "formats/waveform_formats.h"
#include "terminal/workflow_request.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace qv::agent {

enum class WaveformTarget : std::uint8_t { MainWaveform, CpuPackage };
enum class SignalPlacement : std::uint8_t { Before, After };

namespace command {

// An incomplete type is enough to declare a static member, so this header does without the table's
// header. Code that defines or reads a row needs the complete type.
struct CommandRow;

struct Status { static const CommandRow row; };
struct Report { static const CommandRow row; };
struct Logs {
    std::uint64_t limit = 200;
    static const CommandRow row;
};
// The defaults ask for everything retained: message ids start at 1, so a cursor of 0 skips none,
// and 128 is also the most messages the conversation keeps.
struct AiDebugMessages {
    std::uint64_t after_id = 0;
    std::uint64_t limit = 128;
    static const CommandRow row;
};
struct AiDebugReply {
    // Empty when the reply answers no particular message. The parser refuses 0, which is never
    // given out as an id.
    std::optional<std::uint64_t> reply_to;
    std::string text;
    static const CommandRow row;
};
struct Adapters { static const CommandRow row; };
struct RefreshAdapters { static const CommandRow row; };
struct SelectAdapter {
    // Parsing checks only that this is a non-negative integer. It does not compare it with the
    // adapter list, so the index may still point past the end.
    std::uint64_t index = 0;
    static const CommandRow row;
};
struct Connect { static const CommandRow row; };
struct Disconnect { static const CommandRow row; };
struct ScanChain { static const CommandRow row; };
struct De1Control {
    WireRequest request;
    static const CommandRow row;
};
struct CpuReadId { static const CommandRow row; };
struct CpuStartWaveform { static const CommandRow row; };
struct CpuStopWaveform { static const CommandRow row; };
struct StartCapture {
    // Instruction-register lengths of the chain's TAPs in the listing's order, for this start
    // only (nothing: take it from a BSDL or the TAP's kind); empty: none given.
    std::vector<std::optional<std::uint32_t>> ir_lengths;
    static const CommandRow row;
};
struct StopCapture { static const CommandRow row; };
struct ConfigureCapture {
    // In microseconds, so the default is one sample per millisecond. The route parser admits 10 to
    // 60,000,000.
    std::uint64_t sample_interval_us = 1000;
    static const CommandRow row;
};
// Each switch has three states: true shows the traces, false hides them, and an empty value leaves
// the current setting alone. A plain bool could not express the last one.
struct WaveformView {
    std::optional<bool> show_input_traces;
    std::optional<bool> show_output_traces;
    static const CommandRow row;
};
// The two paths are independent optionals, so a command can carry one file without the other.
struct LoadDeviceFiles {
    std::optional<std::filesystem::path> bsdl_path;
    std::optional<std::filesystem::path> pin_assignment_path;
    static const CommandRow row;
};
struct LoadWaveform {
    WaveformTarget target = WaveformTarget::MainWaveform;
    std::filesystem::path path;
    static const CommandRow row;
};
struct ImportTopjtagProject {
    std::filesystem::path path;
    static const CommandRow row;
};
struct CaptureWaveformReport {
    WaveformTarget target = WaveformTarget::MainWaveform;
    std::filesystem::path output_path;
    static const CommandRow row;
};
struct SaveWaveform {
    std::filesystem::path path;
    static const CommandRow row;
};
struct ExportWaveform {
    formats::WaveformFormatId format = formats::WaveformFormatId::Csv;
    std::filesystem::path path;
    static const CommandRow row;
};
struct WaveformSignals {
    std::uint64_t offset = 0;
    std::uint64_t limit = 200;
    bool visible_only = true;
    static const CommandRow row;
};
struct WaveformEdges {
    analysis::EdgeQuery query;
    static const CommandRow row;
};
struct CheckTiming {
    std::vector<analysis::TimingCheck> checks;  // in request order
    static const CommandRow row;
};
struct ReorderWaveformSignals {
    std::vector<std::uint64_t> source_indices;
    std::uint64_t target_index = 0;
    SignalPlacement placement = SignalPlacement::Before;
    static const CommandRow row;
};
struct TerminalStatus {
    std::uint64_t limit = 200;
    static const CommandRow row;
};
struct McuStatus { static const CommandRow row; };
struct McuReadMemory {
    // Carried as text, unlike the word count, so turning it into a number is left to the code that
    // consumes the command.
    std::string address;
    std::uint64_t words = 16;
    static const CommandRow row;
};
struct CpuDebugStatus { static const CommandRow row; };
struct CpuDebugRead { static const CommandRow row; };
struct RefreshTerminalPorts { static const CommandRow row; };
// An empty field means that the request gave no value for it, which differs from port index 0, a
// valid value.
struct ConfigureTerminal {
    std::optional<std::uint64_t> port_index;
    std::optional<std::uint32_t> baud_rate;
    static const CommandRow row;
};
struct ConnectTerminal { static const CommandRow row; };
struct DisconnectTerminal { static const CommandRow row; };
struct RunTerminalMacro {
    std::string source;
    static const CommandRow row;
};
struct RunTerminalWorkflow {
    terminal::AgentTerminalWorkflowRequest request;
    static const CommandRow row;
};
struct StopTerminalMacro { static const CommandRow row; };

}  // namespace command

using AgentCommand = std::variant<
    command::De1Control, command::Status, command::Report, command::Logs, command::AiDebugMessages,
    command::AiDebugReply, command::Adapters, command::RefreshAdapters, command::SelectAdapter, command::Connect,
    command::Disconnect, command::ScanChain, command::CpuReadId, command::CpuStartWaveform, command::CpuStopWaveform,
    command::StartCapture, command::StopCapture, command::WaveformView, command::ConfigureCapture,
    command::LoadDeviceFiles, command::ImportTopjtagProject, command::LoadWaveform, command::CaptureWaveformReport,
    command::SaveWaveform, command::ExportWaveform, command::WaveformSignals, command::WaveformEdges,
    command::CheckTiming, command::ReorderWaveformSignals, command::McuStatus, command::McuReadMemory,
    command::CpuDebugStatus, command::CpuDebugRead, command::TerminalStatus, command::RefreshTerminalPorts,
    command::ConfigureTerminal, command::ConnectTerminal, command::DisconnectTerminal, command::RunTerminalWorkflow,
    command::RunTerminalMacro, command::StopTerminalMacro>;

// Adding or removing an alternative stops the build here until the number is changed too.
static_assert(std::variant_size_v<AgentCommand> == 41);

// The position of a command type among the variant's alternatives.
template <typename Command, typename Variant = AgentCommand>
inline constexpr std::size_t command_index = std::variant_size_v<Variant>;
// Matches the variant so that its alternatives become the pack Commands, which the primary
// template cannot see. The primary template only supplies the value for a Variant that is not a
// std::variant specialization written this way.
template <typename Command, typename... Commands>
inline constexpr std::size_t command_index<Command, std::variant<Commands...>> = [] {
    // One flag per alternative, in list order. For Status the array begins false, true, because
    // De1Control comes first, so the search below stops at index 1.
    constexpr bool matches[] = {std::is_same_v<Command, Commands>...};
    std::size_t index = 0;
    while (index < sizeof...(Commands) && !matches[index]) ++index;
    // A type that is not an alternative matches nothing and yields the number of alternatives, 41
    // for AgentCommand. That is one past the last valid index and not a compile error, so callers
    // have to test for it.
    return index;
}();

// The command's name as its row gives it ("Status", "ScanChain", ...).
std::string_view command_name(const AgentCommand& command);

}  // namespace qv::agent
