// The MCP tool catalogue: its order, its availability filter against the golden tools/list files,
// the wire form of its descriptors, and tool calls as the same route requests as over HTTP.
#include "agent/http/reply_json.h"
#include "agent/mcp/tool_schemas.h"
#include "agent/mcp/tool_table.h"
#include "agent/mcp/wait_tool.h"
#include "agent/route_table.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qv::agent::mcp {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// One expected row, written by hand and independent of tool_table(). Adding, moving or regating a
// tool means editing this list as well, along with the counts in the tests below.
struct CatalogueRow {
    const char* name;
    int bit;  // availability bit, -1 for an ungated tool
};

// The catalogue as the agent sees it: order and gating bit of every tool.
constexpr CatalogueRow CATALOGUE[] = {
    {"quellmar_de1_control", 0},
    {"quellmar_status", -1},
    {"quellmar_report", -1},
    {"quellmar_logs", -1},
    {"quellmar_ai_debug_messages", -1},
    {"quellmar_ai_debug_reply", -1},
    {"quellmar_adapters", -1},
    {"quellmar_refresh_adapters", -1},
    {"quellmar_select_adapter", -1},
    {"quellmar_connect", -1},
    {"quellmar_disconnect", -1},
    {"quellmar_scan_chain", -1},
    {"quellmar_cpu_read_id", 1},
    {"quellmar_cpu_start_waveform", 1},
    {"quellmar_cpu_stop_waveform", 1},
    {"quellmar_start_capture", -1},
    {"quellmar_stop_capture", -1},
    {"quellmar_waveform_view", -1},
    {"quellmar_configure_capture", -1},
    {"quellmar_load_device_files", -1},
    {"quellmar_import_topjtag_project", 2},
    {"quellmar_load_waveform", -1},
    {"quellmar_capture_waveform_report", -1},
    {"quellmar_save_waveform", -1},
    {"quellmar_export_waveform", 5},
    {"quellmar_waveform_signals", -1},
    {"quellmar_waveform_edges", -1},
    {"quellmar_check_timing", -1},
    {"quellmar_wait", -1},
    {"quellmar_reorder_waveform_signals", -1},
    {"quellmar_mcu_status", 3},
    {"quellmar_mcu_read_memory", 3},
    {"quellmar_cpu_debug_status", 4},
    {"quellmar_cpu_debug_read", 4},
    {"quellmar_terminal_status", -1},
    {"quellmar_refresh_terminal_ports", -1},
    {"quellmar_configure_terminal", -1},
    {"quellmar_connect_terminal", -1},
    {"quellmar_disconnect_terminal", -1},
    {"quellmar_run_terminal_workflow", -1},
    {"quellmar_run_terminal_macro", -1},
    {"quellmar_stop_terminal_macro", -1},
};

std::vector<std::string> listed_names(std::uint8_t flags) {
    std::vector<std::string> names;
    // The result needs a name of its own. Calling at("tools") on the temporary inside the
    // range-for would leave the loop with a reference into a destroyed object under the language
    // rules before C++23.
    const json listed = tools_list_result(flags);
    for (const auto& tool : listed.at("tools")) names.push_back(tool.at("name").get<std::string>());
    return names;
}

// Checks order by comparing names at the same index, and gates by switching off one availability
// bit at a time.
TEST(ToolCatalogue, HoldsEveryToolInOrderWithItsGate) {
    const json catalogue = build_tool_catalogue();
    // Has to be an ASSERT: the loop runs to catalogue.size() and indexes CATALOGUE with it, so a
    // longer catalogue would read past the end of the array.
    ASSERT_EQ(catalogue.size(), std::size(CATALOGUE));
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const CatalogueRow& row = CATALOGUE[i];
        EXPECT_EQ(catalogue[i].at("name"), row.name) << "entry " << i + 1;
        for (int bit = 0; bit < 8; ++bit) {
            // Sets every bit except one. For bit 2 this gives 0xFB, where
            // quellmar_import_topjtag_project must be unavailable and tools with another gate must
            // stay available. An ungated row has bit -1, which equals none of the eight, so it has
            // to be available each time.
            const auto flags = static_cast<std::uint8_t>(0xFF & ~(1u << bit));
            EXPECT_EQ(tool_available(row.name, flags), row.bit != bit) << row.name << " without bit " << bit;
        }
        EXPECT_TRUE(tool_available(row.name, 0xFF)) << row.name;
    }
    // A name outside the catalogue counts as available even with no bit set. The function answers
    // only whether a gate blocks the name, so it cannot be used to test that a tool exists.
    EXPECT_TRUE(tool_available("quellmar_unknown", 0));
    EXPECT_TRUE(tool_available("QUELLMAR_DE1_CONTROL", 0));  // names compare byte for byte
    EXPECT_FALSE(tool_available("quellmar_de1_control", 0));
}

// Filters CATALOGUE by the same bits and expects the listed names in the same order, with gated
// tools simply left out. The count is given separately: 0x3D has bits 0, 2, 3, 4 and 5 set, which
// adds 1, 1, 2, 2 and 1 tools to the 32 ungated ones and makes 39.
TEST(ToolCatalogue, ListKeepsOrderWithGaps) {
    struct Case { std::uint8_t flags; std::size_t count; };
    // Before the first refresh, with no package, with all four packages, and each package alone.
    const Case cases[] = {{0x00, 32}, {0x01, 33}, {0x3D, 39}, {0x05, 34}, {0x09, 35}, {0x11, 35}, {0x21, 34}};
    for (const Case& c : cases) {
        const auto names = listed_names(c.flags);
        EXPECT_EQ(names.size(), c.count) << int(c.flags);
        std::vector<std::string> expected;
        // The test for a negative bit must come first, since shifting by a negative amount is
        // undefined. The shift binds tighter than the &, so the condition reads as (flags >> bit)
        // & 1.
        for (const CatalogueRow& row : CATALOGUE)
            if (row.bit < 0 || (c.flags >> row.bit & 1u) != 0) expected.emplace_back(row.name);
        EXPECT_EQ(names, expected) << int(c.flags);
        // The last tool is ungated and so closes the list for any byte, while the first one
        // depends on bit 0 and is missing for 0x00.
        EXPECT_EQ(names.back(), "quellmar_stop_terminal_macro");
        EXPECT_EQ(names.front() == "quellmar_de1_control", (c.flags & 1u) != 0);
    }
    // Scan and capture stand side by side once the CPU package tools are left out.
    const auto names = listed_names(0x3D);
    // Three tools gated by bit 1 sit between these two in the catalogue. 0x3D has that bit clear,
    // so the filtered list must close the gap. The ASSERT keeps a missing name from being
    // dereferenced as the end iterator.
    const auto scan = std::find(names.begin(), names.end(), "quellmar_scan_chain");
    ASSERT_NE(scan, names.end());
    EXPECT_EQ(*(scan + 1), "quellmar_start_capture");
}

// The tools/list results for the availability bytes an agent can meet are kept as golden files:
// before the first frame's refresh (0x00), with no feature package (0x01) and with all four (0x3D).
// After a deliberate catalogue change, rewrite them with
// `build/dbg/native/tests/agent/tool_catalogue_dump list 0x01 > native/tests/fixtures/agent/tools_list_01.json`
// (and likewise 0x00 and 0x3D) and read the difference before committing it.
TEST(ToolCatalogue, ListMatchesGoldenFiles) {
    struct Case { std::uint8_t flags; const char* file; };
    const Case cases[] = {{0x00, "tools_list_00.json"}, {0x01, "tools_list_01.json"}, {0x3D, "tools_list_3d.json"}};
    for (const Case& c : cases) {
        const auto golden = test::read_file(std::filesystem::path(QV_TEST_FIXTURES) / "agent" / c.file);
        // The dump program writes the same pretty text followed by one newline, so the newline is
        // added here before comparing. The comparison is byte for byte, which makes a reworded
        // description or a changed schema fail as well.
        EXPECT_EQ(*http::pretty_json_text(tools_list_result(c.flags)) + "\n", golden) << c.file;
    }
}

// Checks the compact text of each descriptor, because member order is part of what is compared and
// a parsed object would not show it. The order is description, inputSchema, name, which is
// alphabetical, as nlohmann::json sorts its keys.
TEST(ToolCatalogue, DescriptorWireForm) {
    const std::string empty_wire = R"({"additionalProperties":false,"properties":{},"type":"object"})";
    std::size_t empty_tools = 0;
    const json catalogue = build_tool_catalogue();
    for (const auto& descriptor : catalogue) {
        const std::string name = descriptor.at("name");
        // With exactly three members, the start of the text and the two positions below settle the
        // complete order.
        EXPECT_EQ(descriptor.size(), 3u) << name;
        const std::string wire = *http::compact_json_text(descriptor);
        EXPECT_TRUE(wire.starts_with(R"({"description":")")) << name;
        const auto schema_at = wire.find(R"(,"inputSchema":)");
        // Searches from the end while the schema is searched from the start, so text inside the
        // schema cannot be taken for the closing name member. Both positions are checked against
        // npos before they are compared.
        const auto name_at = wire.rfind(R"(,"name":")");
        EXPECT_TRUE(schema_at != std::string::npos && name_at != std::string::npos && schema_at < name_at) << name;
        const std::string schema_wire = *http::compact_json_text(descriptor.at("inputSchema"));
        // Counts the tools that take no arguments by the text of their schema.
        // ArgumentsOfToolsWithoutArgumentsChangeNothing finds them by their builder function and
        // expects the same 18, so a new tool of this kind changes both numbers.
        if (schema_wire == empty_wire) ++empty_tools;
    }
    EXPECT_EQ(empty_tools, 18u);
    EXPECT_EQ(*http::compact_json_text(empty_input_schema()), empty_wire);

    // Entry 0 is quellmar_de1_control. Its schema has no properties at the top level; it offers
    // alternatives under oneOf, each fixing the action by a const and naming its own required
    // members.
    const json de1 = build_tool_catalogue()[0].at("inputSchema");
    EXPECT_FALSE(de1.contains("properties"));
    const std::string de1_wire = *http::compact_json_text(de1);
    EXPECT_TRUE(de1_wire.starts_with(R"({"oneOf":[{"additionalProperties":false,"properties":{"action":{"const":"initialize"}},"required":["action"]},)"))
        << de1_wire;
    // The alternative with a control value limits it to 0 to 255 and requires it. The route keeps
    // the same upper limit: the ROUTE_CASES row with control 256 expects a 400.
    EXPECT_NE(de1_wire.find(R"("control":{"maximum":255,"minimum":0,"type":"integer"}},"required":["action","control"]})"), std::string::npos);
}

// Each searched text runs across a sentence or ends in escaped quotes, where a lost space or a
// wrong escape would show. The first one spans the full stop after "installed" and the start of
// the next sentence.
TEST(ToolCatalogue, ExportDescriptionJoinsItsTwoSentences) {
    const ToolEntry* tool = find_tool("quellmar_export_waveform");
    ASSERT_NE(tool, nullptr);
    EXPECT_NE(tool->description.find("Listed while that package is installed. Writes a new file only:"), std::string_view::npos);
    const ToolEntry* memory = find_tool("quellmar_mcu_read_memory");
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(memory->description.ends_with("such as \"0x20000000\"."));
}

// ---- Tool calls become route requests -------------------------------------------------------

// The values a GET command took from its query, so two commands of one kind can be compared.
std::string query_fields(const AgentCommand& command) {
    // Tries each command type that carries query values and falls through to an empty string for
    // the others. Those are then compared by name alone, so a GET command that gains a query value
    // needs a branch here, or a difference in it goes unnoticed.
    if (const auto* c = std::get_if<command::Logs>(&command)) return "limit=" + std::to_string(c->limit);
    if (const auto* c = std::get_if<command::TerminalStatus>(&command)) return "limit=" + std::to_string(c->limit);
    if (const auto* c = std::get_if<command::AiDebugMessages>(&command))
        return "after_id=" + std::to_string(c->after_id) + "&limit=" + std::to_string(c->limit);
    if (const auto* c = std::get_if<command::WaveformSignals>(&command))
        return "offset=" + std::to_string(c->offset) + "&limit=" + std::to_string(c->limit) +
               "&visible_only=" + (c->visible_only ? "true" : "false");
    return {};
}

// Turns an outcome into one comparable line. A command gives its name, a space and its query
// values, as in "Logs limit=50"; without query values the space stays at the end. A reply gives
// its status and compact body, as in "400 {...}".
std::string describe(const ToolCallOutcome& outcome) {
    if (const auto* command = std::get_if<AgentCommand>(&outcome))
        return std::string(command_name(*command)) + " " + query_fields(*command);
    const auto& reply = std::get<http::AgentReply>(outcome);
    return std::to_string(reply.status) + " " + *http::compact_json_text(reply.body);
}

// Reuses the overload above so that both sides of a comparison are written the same way. It takes
// the outcome by value because it moves the contents out. A route outcome has one more case than a
// tool outcome, no match at all, which gets its own text.
std::string describe(RouteOutcome outcome) {
    if (auto* command = std::get_if<AgentCommand>(&outcome)) return describe(ToolCallOutcome(std::move(*command)));
    if (auto* reply = std::get_if<http::AgentReply>(&outcome)) return describe(ToolCallOutcome(std::move(*reply)));
    return "no route";
}

// The query serves twice: it is what tool_query must produce from the arguments, and it is what
// the equivalent HTTP request carries. expected is only a prefix, so a bare "400" accepts any
// error body, while a row with query values spells them out.
struct RouteCase {
    const char* tool;
    const char* arguments;
    const char* method;
    const char* path;
    const char* query;
    const char* expected;  // the command name and its query values, or the reply's status and start of body
};

// One row per routed tool, with the arguments shaping a query or a refusal where a tool has them.
const RouteCase ROUTE_CASES[] = {
    {"quellmar_de1_control", R"({"action":"read_status"})", "POST", "/v1/agent/de1/control", "", "De1Control"},
    {"quellmar_de1_control", R"({"action":"write_control","control":256})", "POST", "/v1/agent/de1/control", "", "400"},
    {"quellmar_status", "{}", "GET", "/v1/agent/status", "", "Status"},
    {"quellmar_report", "{}", "GET", "/v1/agent/report", "", "Report"},
    {"quellmar_logs", "{}", "GET", "/v1/agent/logs", "limit=200", "Logs limit=200"},
    {"quellmar_logs", R"({"limit":50})", "GET", "/v1/agent/logs", "limit=50", "Logs limit=50"},
    {"quellmar_logs", R"({"limit":50.0})", "GET", "/v1/agent/logs", "limit=200", "Logs limit=200"},
    {"quellmar_logs", R"({"limit":-5})", "GET", "/v1/agent/logs", "limit=200", "Logs limit=200"},
    {"quellmar_logs", R"({"limit":"50"})", "GET", "/v1/agent/logs", "limit=200", "Logs limit=200"},
    {"quellmar_logs", R"({"limit":-0})", "GET", "/v1/agent/logs", "limit=200", "Logs limit=200"},
    {"quellmar_logs", R"({"limit":5e1})", "GET", "/v1/agent/logs", "limit=200", "Logs limit=200"},
    {"quellmar_logs", R"({"limit":0})", "GET", "/v1/agent/logs", "limit=0", "Logs limit=1"},
    {"quellmar_logs", R"({"limit":5000})", "GET", "/v1/agent/logs", "limit=5000", "Logs limit=1000"},
    {"quellmar_ai_debug_messages", "{}", "GET", "/v1/agent/ai-debug/messages", "after_id=0&limit=50",
     "AiDebugMessages after_id=0&limit=50"},
    {"quellmar_ai_debug_messages", R"({"after_id":7,"limit":500})", "GET", "/v1/agent/ai-debug/messages",
     "after_id=7&limit=500", "AiDebugMessages after_id=7&limit=128"},
    {"quellmar_ai_debug_messages", R"({"after_id":true,"limit":null})", "GET", "/v1/agent/ai-debug/messages",
     "after_id=0&limit=50", "AiDebugMessages after_id=0&limit=50"},
    {"quellmar_ai_debug_reply", R"({"text":" hello ","reply_to":3})", "POST", "/v1/agent/ai-debug/reply", "", "AiDebugReply"},
    {"quellmar_ai_debug_reply", R"({"text":"  "})", "POST", "/v1/agent/ai-debug/reply", "", "400"},
    {"quellmar_adapters", "{}", "GET", "/v1/agent/adapters", "", "Adapters"},
    {"quellmar_refresh_adapters", "{}", "POST", "/v1/agent/adapters/refresh", "", "RefreshAdapters"},
    {"quellmar_select_adapter", R"({"index":2})", "POST", "/v1/agent/adapters/select", "", "SelectAdapter"},
    {"quellmar_select_adapter", R"({"index":-1})", "POST", "/v1/agent/adapters/select", "", "400"},
    {"quellmar_connect", "{}", "POST", "/v1/agent/connect", "", "Connect"},
    {"quellmar_disconnect", "{}", "POST", "/v1/agent/disconnect", "", "Disconnect"},
    {"quellmar_scan_chain", "{}", "POST", "/v1/agent/chain/scan", "", "ScanChain"},
    {"quellmar_cpu_read_id", "{}", "POST", "/v1/agent/cpu/id/read", "", "CpuReadId"},
    {"quellmar_cpu_start_waveform", "{}", "POST", "/v1/agent/cpu/waveform/start", "", "CpuStartWaveform"},
    {"quellmar_cpu_stop_waveform", "{}", "POST", "/v1/agent/cpu/waveform/stop", "", "CpuStopWaveform"},
    {"quellmar_start_capture", "{}", "POST", "/v1/agent/capture/start", "", "StartCapture"},
    {"quellmar_stop_capture", "{}", "POST", "/v1/agent/capture/stop", "", "StopCapture"},
    {"quellmar_waveform_view", "{}", "POST", "/v1/agent/waveform/view", "", "WaveformView"},
    {"quellmar_waveform_view", R"({"show_input_traces":1})", "POST", "/v1/agent/waveform/view", "", "400"},
    {"quellmar_configure_capture", R"({"sample_interval_us":500})", "POST", "/v1/agent/capture/configure", "", "ConfigureCapture"},
    {"quellmar_configure_capture", R"({"sample_interval_us":9})", "POST", "/v1/agent/capture/configure", "", "400"},
    {"quellmar_load_device_files", R"({"bsdl_path":"/tmp/a.bsd"})", "POST", "/v1/agent/device/load", "", "LoadDeviceFiles"},
    {"quellmar_load_device_files", "{}", "POST", "/v1/agent/device/load", "", "400"},
    {"quellmar_import_topjtag_project", R"({"path":"/tmp/p.TopProbe"})", "POST", "/v1/agent/topjtag/import", "",
     "ImportTopjtagProject"},
    {"quellmar_load_waveform", R"({"target":"cpu_package","path":"/tmp/w.qm"})", "POST", "/v1/agent/waveform/load", "",
     "LoadWaveform"},
    {"quellmar_load_waveform", R"({"path":"/tmp/w.qm"})", "POST", "/v1/agent/waveform/load", "", "400"},
    {"quellmar_capture_waveform_report", R"({"target":"main_waveform","output_path":"/tmp/r.png"})", "POST",
     "/v1/agent/waveform/report/capture", "", "CaptureWaveformReport"},
    {"quellmar_save_waveform", R"({"path":"/tmp/w.qm"})", "POST", "/v1/agent/waveform/save", "", "SaveWaveform"},
    {"quellmar_save_waveform", R"({"path":"/tmp/w.QM"})", "POST", "/v1/agent/waveform/save", "", "400"},
    {"quellmar_export_waveform", R"({"format":"vcd","path":"/tmp/w.vcd"})", "POST", "/v1/agent/waveform/export", "",
     "ExportWaveform"},
    {"quellmar_waveform_signals", "{}", "GET", "/v1/agent/waveform/signals", "offset=0&limit=200&visible_only=true",
     "WaveformSignals offset=0&limit=200&visible_only=true"},
    {"quellmar_waveform_signals", R"({"offset":40,"limit":10,"visible_only":false})", "GET", "/v1/agent/waveform/signals",
     "offset=40&limit=10&visible_only=false", "WaveformSignals offset=40&limit=10&visible_only=false"},
    {"quellmar_waveform_signals", R"({"offset":-1,"limit":1.5,"visible_only":"false"})", "GET",
     "/v1/agent/waveform/signals", "offset=0&limit=200&visible_only=true", "WaveformSignals offset=0&limit=200&visible_only=true"},
    {"quellmar_waveform_edges", R"({"signals":["clk",3]})", "POST", "/v1/agent/waveform/edges", "", "WaveformEdges"},
    {"quellmar_waveform_edges", R"({"signals":[]})", "POST", "/v1/agent/waveform/edges", "", "400"},
    {"quellmar_check_timing", R"({"checks":[{"type":"period","id":"p","signal":"clk","min_us":10}]})", "POST",
     "/v1/agent/waveform/timing/check", "", "CheckTiming"},
    {"quellmar_check_timing", R"({"checks":[]})", "POST", "/v1/agent/waveform/timing/check", "", "400"},
    {"quellmar_reorder_waveform_signals", R"({"source_indices":[1,2],"target_index":0,"placement":"after"})", "POST",
     "/v1/agent/waveform/signals/reorder", "", "ReorderWaveformSignals"},
    {"quellmar_reorder_waveform_signals", R"({"source_indices":[1,1],"target_index":0,"placement":"after"})", "POST",
     "/v1/agent/waveform/signals/reorder", "", "400"},
    {"quellmar_mcu_status", "{}", "GET", "/v1/agent/mcu", "", "McuStatus"},
    {"quellmar_mcu_read_memory", R"({"address":"0x20000000"})", "POST", "/v1/agent/mcu/memory/read", "", "McuReadMemory"},
    {"quellmar_mcu_read_memory", R"({"address":1.5})", "POST", "/v1/agent/mcu/memory/read", "", "400"},
    {"quellmar_cpu_debug_status", "{}", "GET", "/v1/agent/cpu-debug", "", "CpuDebugStatus"},
    {"quellmar_cpu_debug_read", "{}", "POST", "/v1/agent/cpu-debug/read", "", "CpuDebugRead"},
    {"quellmar_terminal_status", "{}", "GET", "/v1/agent/terminal", "limit=200", "TerminalStatus limit=200"},
    {"quellmar_terminal_status", R"({"limit":12})", "GET", "/v1/agent/terminal", "limit=12", "TerminalStatus limit=12"},
    {"quellmar_refresh_terminal_ports", "{}", "POST", "/v1/agent/terminal/ports/refresh", "", "RefreshTerminalPorts"},
    {"quellmar_configure_terminal", R"({"baud_rate":115200})", "POST", "/v1/agent/terminal/configure", "", "ConfigureTerminal"},
    {"quellmar_configure_terminal", "{}", "POST", "/v1/agent/terminal/configure", "", "400"},
    {"quellmar_connect_terminal", "{}", "POST", "/v1/agent/terminal/connect", "", "ConnectTerminal"},
    {"quellmar_disconnect_terminal", "{}", "POST", "/v1/agent/terminal/disconnect", "", "DisconnectTerminal"},
    {"quellmar_run_terminal_workflow", R"({"steps":[{"type":"send","text":"status"}]})", "POST", "/v1/agent/terminal/workflow",
     "", "RunTerminalWorkflow"},
    {"quellmar_run_terminal_macro", R"({"source":"sendln 'x'"})", "POST", "/v1/agent/terminal/macro/run", "", "RunTerminalMacro"},
    {"quellmar_run_terminal_macro", R"({"source":""})", "POST", "/v1/agent/terminal/macro/run", "", "400"},
    {"quellmar_stop_terminal_macro", "{}", "POST", "/v1/agent/terminal/macro/stop", "", "StopTerminalMacro"},
};

// Sends each row down both ways, as a tool call and as a parsed HTTP request, and expects the same
// outcome. The limit rows show two separate stages. tool_query replaces a value of the wrong kind
// by the default, so -5, 50.0, 5e1 and "50" all give limit=200. The route then bounds what it
// receives: limit=0 becomes 1 and limit=5000 becomes 1000.
TEST(ToolCalls, BecomeTheSameRouteRequestsAsHttp) {
    std::set<std::string> covered;
    for (const RouteCase& c : ROUTE_CASES) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
        const ToolEntry* tool = find_tool(c.tool);
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(tool->method, c.method);
        EXPECT_EQ(tool->path, c.path);
        // The number's JSON type survives parsing and matters here. nlohmann reads 0 as unsigned
        // but -0 as signed, which is why limit 0 is passed on and limit -0 falls back to 200.
        const auto arguments = ordered_json::parse(c.arguments);
        EXPECT_EQ(tool_query(tool->query, arguments), c.query);

        const std::string by_tool = describe(tool_call_to_route(c.tool, arguments));
        // The arguments are handed over as the body for GET rows too, so both calls see the same
        // input and any difference comes from the tool path itself.
        const std::string by_http = describe(parse_agent_route({c.method, c.path, c.query, arguments}));
        EXPECT_EQ(by_tool, by_http);
        // Equality alone would also hold if both ways were wrong in the same manner; this ties the
        // outcome to a fixed text.
        EXPECT_TRUE(by_tool.starts_with(c.expected)) << by_tool;
        covered.insert(c.tool);
    }
    // A set counts a tool once however many rows it has, so this fails when a new routed tool gets
    // no row in ROUTE_CASES.
    EXPECT_EQ(covered.size(), 41u);  // every tool but quellmar_wait
}

TEST(ToolCalls, ArgumentsOfToolsWithoutArgumentsChangeNothing) {
    // limit and path are names that other tools do read, which makes them a stronger probe than an
    // unknown name alone.
    const auto noise = ordered_json::parse(R"({"x":1,"limit":5,"path":"/tmp/a"})");
    std::size_t checked = 0;
    for (const ToolEntry& tool : tool_table()) {
        // Selects the tools by the address of their schema builder. A tool that produced the same
        // empty schema through another function would be skipped here, and the count below would
        // then show it.
        if (tool.input_schema.build != empty_input_schema) continue;
        EXPECT_EQ(describe(tool_call_to_route(tool.name, noise)), describe(tool_call_to_route(tool.name, ordered_json::object())))
            << tool.name;
        ++checked;
    }
    EXPECT_EQ(checked, 18u);
}

// Arguments that are no object at all reach the route as its body, as over HTTP: every tool
// answers with a command or a refusal, and a GET tool builds its query from the defaults.
TEST(ToolCalls, ArgumentsOfAnyJsonTypeAreAnsweredAsOverHttp) {
    // The fourth way to be wrong is the subtle one: the JSON string "limit=5" looks like a query
    // but must not be used as one. The last text is an object whose limit has the wrong type, so
    // it too has to end in the defaults.
    for (const char* text : {"null", "[1,2]", R"("limit=5")", "5", "true", R"({"limit":{"deep":[1]}})"}) {
        const auto arguments = ordered_json::parse(text);
        for (const ToolEntry& tool : tool_table()) {
            // An entry without a method has no HTTP request to compare with.
            if (tool.method.empty()) continue;
            const std::string query = tool_query(tool.query, arguments);
            // Whatever the arguments were, the query must equal the one built from an empty
            // object, for example limit=200 for quellmar_logs.
            if (tool.query != ToolQuery::None) {
                EXPECT_EQ(query, tool_query(tool.query, ordered_json::object())) << tool.name << " " << text;
            }
            // No fixed result is expected here, because the answer differs by tool. What has to
            // hold is that both ways agree, and that neither throws on arguments that are not an
            // object.
            EXPECT_EQ(describe(tool_call_to_route(tool.name, arguments)),
                      describe(parse_agent_route({std::string(tool.method), std::string(tool.path), query, arguments})))
                << tool.name << " " << text;
        }
    }
}

// Each agent route has exactly one tool, and the wait tool advertises the states its handler knows.
TEST(ToolCalls, EveryAgentRouteHasOneTool) {
    std::size_t routes = 0;
    for (const RouteEntry& route : agent_routes()) {
        if (!route.path.starts_with("/v1/agent/")) continue;
        ++routes;
        std::size_t tools = 0;
        // Each comparison adds 0 or 1, so the sum is the number of tools on this method and path.
        // Both must match, which lets two routes share a path under different methods. A route
        // without a tool gives 0 and a doubled one gives 2, and either fails.
        for (const ToolEntry& tool : tool_table()) tools += tool.method == route.method && tool.path == route.path;
        EXPECT_EQ(tools, 1u) << route.method << " " << route.path;
    }
    // Fixes the number of agent routes, so the loop cannot pass by finding nothing under the
    // prefix.
    EXPECT_EQ(routes, 41u);

    // Index 28 is quellmar_wait, the 29th row of CATALOGUE. A tool inserted before it moves the
    // index, and this line has to follow.
    const json wait_schema = build_tool_catalogue()[28].at("inputSchema");
    const auto& until = wait_schema.at("properties").at("until").at("enum");
    EXPECT_EQ(until.size(), 8u);
    // Each advertised state must be understood by the handler's parser. The fixed size of 8 above
    // it catches a state that is added to or dropped from the schema.
    for (const auto& state : until) EXPECT_TRUE(wait_until_from_text(state.get<std::string>()).has_value()) << state;
}

// Unlike the route rows, these compare the complete reply. quellmar_wait is in the catalogue yet
// is refused here just like an unknown name, so a caller has to deal with it before reaching
// tool_call_to_route. The second name differs from a real tool only in one capital letter, and the
// empty name still gets the regular message with nothing after the colon.
TEST(ToolCalls, UnroutedNamesAreRefused) {
    struct Case { const char* name; const char* expected; };
    const Case cases[] = {
        {"quellmar_wait", R"(400 {"error":"mcp_tool_unknown","message":"Unknown Quellmar MCP tool: quellmar_wait","ok":false})"},
        {"quellmar_Status", R"(400 {"error":"mcp_tool_unknown","message":"Unknown Quellmar MCP tool: quellmar_Status","ok":false})"},
        {"", R"(400 {"error":"mcp_tool_unknown","message":"Unknown Quellmar MCP tool: ","ok":false})"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(tool_call_to_route(c.name, ordered_json::object())), c.expected) << c.name;
}

}  // namespace
}  // namespace qv::agent::mcp
