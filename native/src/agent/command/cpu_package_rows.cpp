// The rows of the CPU package commands: read ID, start and stop its waveform.
#include "agent/command/command_table.h"
#include "agent/mcp/tool_schemas.h"

namespace qv::agent::command {
namespace {

using mcp::empty_input_schema;
using mcp::ToolGroup;

}  // namespace

constinit const CommandRow CpuReadId::row{
    .name = "CpuReadId",
    .method = "POST",
    .path = "/v1/agent/cpu/id/read",
    .parse = without_inputs<command::CpuReadId>,
    .tool = {
        .name = "quellmar_cpu_read_id",
        .group = ToolGroup::CpuBoundaryIo,
        .description =
            "Read the physical JTAG chain IDCODEs for the installed CPU Boundary I/O package before selecting or validating a "
            "local BSDL.",
        .input_schema = empty_input_schema,
    },
    .phrase = "reading the CPU ID",
};

constinit const CommandRow CpuStartWaveform::row{
    .name = "CpuStartWaveform",
    .method = "POST",
    .path = "/v1/agent/cpu/waveform/start",
    .parse = without_inputs<command::CpuStartWaveform>,
    .tool = {
        .name = "quellmar_cpu_start_waveform",
        .group = ToolGroup::CpuBoundaryIo,
        .description =
            "Start the CPU package's isolated coarse I/O waveform only after current IDCODEs match the loaded local BSDL profile.",
        .input_schema = empty_input_schema,
    },
    .phrase = "starting CPU waveform",
};

constinit const CommandRow CpuStopWaveform::row{
    .name = "CpuStopWaveform",
    .method = "POST",
    .path = "/v1/agent/cpu/waveform/stop",
    .parse = without_inputs<command::CpuStopWaveform>,
    .tool = {
        .name = "quellmar_cpu_stop_waveform",
        .group = ToolGroup::CpuBoundaryIo,
        .description = "Stop the CPU package waveform while retaining its bounded activity summary and observed IDCODEs.",
        .input_schema = empty_input_schema,
    },
    .phrase = "stopping CPU waveform",
};

}  // namespace qv::agent::command
