// The rows of the CPU package commands: read ID, start and stop its waveform.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"

namespace qv::agent::command {

using mcp::empty_input_schema;

// constinit makes the compiler reject a row that needs run-time initialisation, so the row is
// complete before any dynamic initialiser in another file can reach it through table().
constinit const CommandRow CpuReadId::row{"CpuReadId", "reading the CPU ID", nullptr,
    {"POST", "/v1/agent/cpu/id/read", without_inputs<CpuReadId>},
    {"quellmar_cpu_read_id", ToolGroup::CpuBoundaryIo, ToolQuery::None, empty_input_schema,
     "Read the physical JTAG chain IDCODEs for the installed CPU Boundary I/O package before selecting or validating a local BSDL."}};

// The route has no short path, so short_path keeps its empty default. The parser ignores the
// request, which means nothing sent in the body can change or refuse this command.
constinit const CommandRow CpuStartWaveform::row{"CpuStartWaveform", "starting CPU waveform", nullptr,
    {"POST", "/v1/agent/cpu/waveform/start", without_inputs<CpuStartWaveform>},
    {"quellmar_cpu_start_waveform", ToolGroup::CpuBoundaryIo, ToolQuery::None, empty_input_schema,
     "Start the CPU package's isolated coarse I/O waveform only after current IDCODEs match the loaded local BSDL profile."}};

// The row's name must stay "in step" with its type by hand, since nothing here derives one from
// the other.
constinit const CommandRow CpuStopWaveform::row{"CpuStopWaveform", "stopping CPU waveform", nullptr,
    {"POST", "/v1/agent/cpu/waveform/stop", without_inputs<CpuStopWaveform>},
    {"quellmar_cpu_stop_waveform", ToolGroup::CpuBoundaryIo, ToolQuery::None, empty_input_schema,
     "Stop the CPU package waveform while retaining its bounded activity summary and observed IDCODEs."}};

}  // namespace qv::agent::command
