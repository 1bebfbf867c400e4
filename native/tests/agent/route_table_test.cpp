// The route table: methods and paths, query rules, body rules and the first-failure replies.
#include "agent/route_table.h"
#include "agent/local_path_rule.h"
#include "agent/route_rules.h"

#include <gtest/gtest.h>

namespace qv::agent {
namespace {

// Runs one request through the parser without a server. The body is JSON text and must be well
// formed, since parse() throws otherwise; the default "null" stands for a request without a body.
// The outcome is a command, a "not found" marker or a ready error reply, which command_of and
// refusal tell apart.
RouteOutcome route(const std::string& method, const std::string& path, const std::string& query = {},
                   const std::string& body = "null") {
    return parse_agent_route({method, path, query, nlohmann::ordered_json::parse(body)});
}

// Takes the expected command out of an outcome, by value, so it can be called on the temporary
// that route returns. Command must be default constructible for the failure path.
template <typename Command>
Command command_of(const RouteOutcome& outcome) {
    const auto* command = std::get_if<AgentCommand>(&outcome);
    // Two variants are nested: the outcome must hold a command at all, and that command must be
    // the expected one. The null test has to come first, because the second one dereferences the
    // pointer.
    if (command == nullptr || !std::holds_alternative<Command>(*command)) {
        // Records the failure without throwing, so the caller goes on with a default command and
        // its later checks still run.
        ADD_FAILURE() << "not the expected command";
        return Command{};
    }
    return std::get<Command>(*command);
}

// "code|message" of a 400 reply, or a marker.
std::string refusal(const RouteOutcome& outcome) {
    // The two other outcomes must be ruled out before the std::get below, which throws when the
    // outcome is not a reply.
    if (std::holds_alternative<RouteNotFound>(outcome)) return "not found";
    if (std::holds_alternative<AgentCommand>(outcome)) return "command " + std::string(command_name(std::get<AgentCommand>(outcome)));
    const auto& reply = std::get<http::AgentReply>(outcome);
    EXPECT_EQ(reply.status, 400);
    return reply.body["error"].get<std::string>() + "|" + reply.body["message"].get<std::string>();
}

// Matching is exact. The method is case sensitive, HEAD is not treated as GET, and a trailing
// slash makes another path. A known path with the wrong method is "not found" too, not a reply of
// its own.
TEST(RouteTable, MethodsAndPaths) {
    struct Case { const char* method; const char* path; const char* expected; };
    // The first two rows show that some routes also answer without the /v1/agent prefix.
    const Case cases[] = {
        {"GET", "/status", "command Status"},
        {"POST", "/scan", "command ScanChain"},
        {"GET", "/scan", "not found"},
        {"HEAD", "/v1/agent/status", "not found"},
        {"get", "/v1/agent/status", "not found"},
        {"GET", "/v1/agent/status/", "not found"},
        {"POST", "/v1/agent/status", "not found"},
        {"GET", "/v1/agent/connect", "not found"},
        {"POST", "/v1/agent/connect", "command Connect"},
    };
    // No body is sent, so the routes expected to give a command here are ones that need none.
    for (const Case& c : cases) EXPECT_EQ(refusal(route(c.method, c.path)), c.expected) << c.method << " " << c.path;
    // Every route of the table is reachable and builds a command or a 400, never "not found".
    for (const RouteEntry& entry : agent_routes())
        EXPECT_FALSE(std::holds_alternative<RouteNotFound>(route(std::string(entry.method), std::string(entry.path)))) << entry.path;
}

// Query values are read leniently: a bad one falls back to a default or is pulled into range, and
// the request still becomes a command. Body values, tested below, are refused instead.
TEST(RouteTable, QueryRules) {
    struct Case { const char* query; std::uint64_t limit; };
    // Readable numbers are clamped to 1 through 1000, so 0 gives 1 and 5000 gives 1000. Unreadable
    // ones give the default 200, and so does a number too large to parse: it is not clamped to
    // 1000. The first "limit=" decides even when it is unreadable, so "limit=abc&limit=9" gives
    // 200; a bare "limit" without "=" is passed over, so "limit&limit=4" gives 4.
    const Case limits[] = {{"", 200}, {"limit=0", 1}, {"limit=5000", 1000}, {"limit=+7", 7}, {"limit=", 200},
                           {"limit=abc", 200}, {"limit=abc&limit=9", 200}, {"x=1&limit=9", 9}, {"limit&limit=4", 4},
                           {"limit=99999999999999999999999", 200}};
    for (const Case& c : limits) EXPECT_EQ(command_of<command::Logs>(route("GET", "/v1/agent/logs", c.query)).limit, c.limit) << c.query;

    // Without a query the list starts from id 0, with a default limit of 128 rather than the 200
    // used for logs.
    auto messages = command_of<command::AiDebugMessages>(route("GET", "/v1/agent/ai-debug/messages"));
    EXPECT_EQ(messages.after_id, 0u);
    EXPECT_EQ(messages.limit, 128u);
    // Repeated keys behave differently here than in the logs route: the unreadable after_id=x does
    // not settle the matter, and the later 12 is taken.
    messages = command_of<command::AiDebugMessages>(route("GET", "/v1/agent/ai-debug/messages", "after_id=x&after_id=12&limit=50"));
    EXPECT_EQ(messages.after_id, 12u);
    EXPECT_EQ(messages.limit, 50u);

    // The word is matched without regard to case.
    EXPECT_TRUE(command_of<command::WaveformSignals>(route("GET", "/v1/agent/waveform/signals", "visible_only=TRUE")).visible_only);
    EXPECT_FALSE(command_of<command::WaveformSignals>(route("GET", "/v1/agent/waveform/signals", "visible_only=1&visible_only=false")).visible_only);
}

TEST(RouteTable, BodyRulesGiveTheFirstFailure) {
    // The expected text is in the form refusal() returns: "code|message" for a 400, or "command"
    // and the command's name.
    struct Case { const char* path; const char* body; const char* expected; };
    // Bounds are inclusive: 10 and 60000000 pass, 9 does not. Numbers must be JSON integers, so
    // 1000.0 and "1000" are refused although their value is in range. Null is not treated alike
    // everywhere: a null bsdl_path counts as not given, while a null reply_to or port_index is a
    // wrong value. The .qm, .png, .csv and .vcd extensions must be lowercase, but .TopProbe passes
    // in mixed case. "/w/.qm" fails because a name that is only a dot and letters has no
    // extension. A blank path is empty, yet a macro source of one space is accepted.
    const Case cases[] = {
        {"/v1/agent/capture/configure", R"({"sample_interval_us":10})", "command ConfigureCapture"},
        {"/v1/agent/capture/configure", R"({"sample_interval_us":60000000})", "command ConfigureCapture"},
        {"/v1/agent/capture/configure", R"({"sample_interval_us":9})", "capture_config_invalid|sample_interval_us must be an integer from 10 to 60000000."},
        {"/v1/agent/capture/configure", R"({"sample_interval_us":1000.0})", "capture_config_invalid|sample_interval_us must be an integer from 10 to 60000000."},
        {"/v1/agent/capture/configure", R"({"sample_interval_us":"1000"})", "capture_config_invalid|sample_interval_us must be an integer from 10 to 60000000."},
        {"/v1/agent/waveform/view", "null", "command WaveformView"},
        {"/v1/agent/waveform/view", R"({"show_input_traces":1})", "waveform_view_invalid|show_input_traces must be true or false"},
        {"/v1/agent/device/load", R"({"bsdl_path":null})", "device_file_path_invalid|Give bsdl_path, pin_assignment_path or both (absolute local paths)."},
        {"/v1/agent/device/load", R"({"bsdl_path":"rel/x.bsdl"})", "device_file_path_invalid|bsdl_path must be an absolute local path"},
        {"/v1/agent/waveform/save", R"({"path":"/w/run.QM"})", "waveform_save_path_invalid|path must use the lowercase .qm extension"},
        {"/v1/agent/waveform/save", R"({"path":"/w/.qm"})", "waveform_save_path_invalid|path must use the lowercase .qm extension"},
        {"/v1/agent/waveform/save", R"({"path":"  "})", "waveform_save_path_invalid|path must be a non-empty path"},
        // A NUL would cut the name at the system call: the file would be "/w/fresh", without its .qm.
        {"/v1/agent/waveform/save", R"({"path":"/w/fresh\u0000.qm"})", "waveform_save_path_invalid|path must not contain control characters"},
        {"/v1/agent/waveform/export", R"({"format":"csv","path":"/w/a\u001b[2J.csv"})", "waveform_export_path_invalid|path must not contain control characters"},
        {"/v1/agent/device/load", R"({"pin_assignment_path":"/w/p\u0085ins.csv"})", "device_file_path_invalid|pin_assignment_path must not contain control characters"},
        {"/v1/agent/waveform/load", R"({"target":"main_waveform","path":"/w/a\nb.vcd"})", "waveform_path_invalid|path must not contain control characters"},
        {"/v1/agent/topjtag/import", R"({"path":"rel\u007f.topprobe"})", "topjtag_path_invalid|path must not contain control characters"},
        {"/v1/agent/waveform/load", R"({"path":"/w/a.vcd"})", "waveform_target_required|target is required and must be exactly main_waveform or cpu_package"},
        {"/v1/agent/topjtag/import", R"({"path":"/b/board.TopProbe"})", "command ImportTopjtagProject"},
        {"/v1/agent/topjtag/import", R"({"path":"/b/board.topprobe.bak"})", "topjtag_path_invalid|path must be a TopJTAG Probe project (.topprobe)"},
        {"/v1/agent/waveform/report/capture", R"({"target":"cpu_package","output_path":"/r/x.PNG"})", "waveform_report_path_invalid|output_path must use the lowercase .png extension"},
        {"/v1/agent/waveform/export", R"({"format":"CSV","path":"/w/a.csv"})", "waveform_export_format_invalid|format is required and must be exactly csv or vcd"},
        {"/v1/agent/waveform/export", R"({"format":"vcd","path":"/w/a.csv"})", "waveform_export_path_invalid|path must use the lowercase .vcd extension"},
        {"/v1/agent/waveform/signals/reorder", R"({"source_indices":[]})", "waveform_signal_sources_invalid|source_indices must contain 1 through 3200 unique non-negative integers"},
        {"/v1/agent/waveform/signals/reorder", R"({"source_indices":[1,-2]})", "waveform_signal_sources_invalid|source_indices must contain only non-negative integers"},
        {"/v1/agent/waveform/signals/reorder", R"({"source_indices":[1,1]})", "waveform_signal_sources_invalid|source_indices must not contain duplicate pin indexes"},
        {"/v1/agent/waveform/signals/reorder", R"({"source_indices":[1,2],"target_index":2})", "waveform_signal_target_invalid|target_index must not be included in source_indices"},
        {"/v1/agent/waveform/signals/reorder", R"({"source_indices":[1],"target_index":2,"placement":"Before"})", "waveform_signal_placement_invalid|placement must be exactly before or after"},
        {"/v1/agent/ai-debug/reply", R"({"text":"a\u0007"})", "ai_debug_reply_invalid|text must contain 1 through 4096 bytes of displayable UTF-8 text"},
        {"/v1/agent/ai-debug/reply", R"({"text":"hi","reply_to":0})", "ai_debug_reply_target_invalid|reply_to must be a positive message id"},
        {"/v1/agent/ai-debug/reply", R"({"text":"hi","reply_to":null})", "ai_debug_reply_target_invalid|reply_to must be a positive message id"},
        {"/v1/agent/mcu/memory/read", R"({"address":-4})", "mcu_address_required|address is required: a word-aligned integer or a hex string such as \"0x20000000\"."},
        {"/v1/agent/mcu/memory/read", R"({"address":4,"words":-1})", "mcu_read_invalid|words must be an integer from 1 through 256"},
        {"/v1/agent/mcu/memory/read", R"({"address":4,"words":"abc"})", "mcu_read_invalid|words must be an integer from 1 through 256"},
        {"/v1/agent/mcu/memory/read", R"({"address":4,"words":1.5})", "mcu_read_invalid|words must be an integer from 1 through 256"},
        {"/v1/agent/mcu/memory/read", R"({"address":4,"words":"4"})", "mcu_read_invalid|words must be an integer from 1 through 256"},
        {"/v1/agent/mcu/memory/read", R"({"address":4,"words":257})", "mcu_read_invalid|words must be an integer from 1 through 256"},
        {"/v1/agent/mcu/memory/read", R"({"address":4,"count":8})", "mcu_read_invalid|unknown field `count`, expected `address` or `words`"},
        {"/v1/agent/terminal/configure", "{}", "terminal_configuration_empty|Provide port_index, baud_rate, or both"},
        {"/v1/agent/terminal/configure", R"({"port_index":null})", "terminal_port_index_invalid|port_index must be a non-negative integer"},
        {"/v1/agent/terminal/configure", R"({"baud_rate":299})", "terminal_baud_rate_invalid|baud_rate must be an integer from 300 through 4000000"},
        {"/v1/agent/terminal/configure", R"({"baud_rate":4000000})", "command ConfigureTerminal"},
        {"/v1/agent/terminal/macro/run", R"({"source":" "})", "command RunTerminalMacro"},
        {"/v1/agent/terminal/macro/run", R"({"source":""})", "terminal_macro_invalid|source must be a non-empty string"},
        {"/v1/agent/adapters/select", R"({"index":"0"})", "adapter_index_invalid|index must be a non-negative integer"},
        {"/v1/agent/de1/control", R"({"action":"write_control","control":7,"note":"x"})",
         "de1_request_invalid|Use only action=initialize, reinitialize, read_status, write_control with a byte control, clear_errors, or recover; no other fields."},
    };
    // Both path and body are printed on failure, since many rows share a path.
    for (const Case& c : cases) EXPECT_EQ(refusal(route("POST", c.path, "", c.body)), c.expected) << c.path << " " << c.body;
    // The body alone would be valid, so it is the query that causes the refusal: this route takes
    // no query parameters at all.
    EXPECT_EQ(refusal(route("POST", "/v1/agent/de1/control", "x=1", R"({"action":"read_status"})")),
              "de1_request_invalid|DE1 control does not accept query or raw transport parameters.");
}

// These bodies go through readers that report the type or field they met, such as "invalid type:
// null, expected usize". Unlike the words of a memory read, a null limit is an error here and does
// not select the default.
TEST(RouteTable, AnalysisRequestsAreReadAndCheckedBeforeTheyQueue) {
    struct Case { const char* path; const char* body; const char* expected; };
    // Unknown fields are reported before the contents are judged: an empty checks list with an
    // extra field is refused for the field, and only without it for the missing entries. A timing
    // check may be written as a positional array, as in ["order","o1",[[0],[1]]].
    const Case cases[] = {
        {"/v1/agent/waveform/edges", R"({"signals":["a"]})", "command WaveformEdges"},
        {"/v1/agent/waveform/edges", R"({"signals":["a"],"limit":10001})", "waveform_edges_request_invalid|limit must be 1 through 10000"},
        {"/v1/agent/waveform/edges", R"({"signals":["a"],"limit":null})", "waveform_edges_request_invalid|invalid type: null, expected usize"},
        {"/v1/agent/waveform/edges", R"({"signals":["a"],"t_start_us":5,"t_end_us":4})",
         "waveform_edges_request_invalid|t_end_us must not be earlier than t_start_us"},
        {"/v1/agent/waveform/timing/check", R"({"checks":[["order","o1",[[0],[1]]]]})", "command CheckTiming"},
        {"/v1/agent/waveform/timing/check", R"({"checks":[]})", "timing_check_request_invalid|checks must contain 1 through 64 entries"},
        {"/v1/agent/waveform/timing/check", R"({"checks":[],"extra":1})", "timing_check_request_invalid|unknown field `extra`, expected `checks`"},
        {"/v1/agent/terminal/workflow", R"({"comment":"x","steps":[]})",
         "terminal_workflow_invalid|unknown field `comment`, expected `steps` or `timeout_ms`"},
        {"/v1/agent/terminal/workflow", R"({"steps":[{"type":"delay","milliseconds":1.5}]})",
         "terminal_workflow_invalid|invalid type: floating point `1.5`, expected u64"},
        // Limits are the terminal command's to check, not the reader's.
        {"/v1/agent/terminal/workflow", R"({"steps":[],"timeout_ms":0})", "command RunTerminalWorkflow"},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(route("POST", c.path, "", c.body)), c.expected) << c.path << " " << c.body;
    // The command carries the decoded checks, so nothing has to be parsed again when it runs.
    const auto timing = command_of<command::CheckTiming>(route("POST", "/v1/agent/waveform/timing/check", "", R"({"checks":[["order","o1",[[0],[1]]]]})"));
    EXPECT_EQ(timing.checks.size(), 1u);
    // Both the request and its step give their members in an unusual order, with "text" before
    // "type", to show that the reader does not depend on it.
    const auto workflow = command_of<command::RunTerminalWorkflow>(
        route("POST", "/v1/agent/terminal/workflow", "", R"({"timeout_ms":5000,"steps":[{"text":"status","type":"send"}]})"));
    // The true in the send step is a default: the body gives only the text and the type.
    EXPECT_EQ(workflow.request, (qv::terminal::AgentTerminalWorkflowRequest{{qv::terminal::AgentSendStep{"status", true}}, 5000}));
}

TEST(RouteTable, CarriedValues) {
    // Surrounding blanks are cut from the text before it is carried, and a missing reply_to stays
    // empty, which differs from the null refused above.
    const auto reply = command_of<command::AiDebugReply>(route("POST", "/v1/agent/ai-debug/reply", "", R"({"text":"  done  "})"));
    EXPECT_EQ(reply.text, "done");
    EXPECT_FALSE(reply.reply_to);
    // The trailing space is trimmed before the extension is checked; otherwise "qm " would not
    // match.
    const auto save = command_of<command::SaveWaveform>(route("POST", "/v1/agent/waveform/save", "", R"({"path":"/w/run.qm "})"));
    EXPECT_EQ(save.path, "/w/run.qm");
    // An address may be a number or a hex string, and the command holds text in both cases. A
    // number becomes its decimal digits: 536870912, which is 0x20000000, is carried as
    // "536870912".
    const auto read = command_of<command::McuReadMemory>(route("POST", "/v1/agent/mcu/memory/read", "", R"({"address":536870912,"words":4})"));
    EXPECT_EQ(read.address, "536870912");
    EXPECT_EQ(read.words, 4u);
    // A null word count means the default of 16, while 256 is the largest accepted.
    EXPECT_EQ(command_of<command::McuReadMemory>(route("POST", "/v1/agent/mcu/memory/read", "", R"({"address":"0x20","words":null})")).words, 16u);
    EXPECT_EQ(command_of<command::McuReadMemory>(route("POST", "/v1/agent/mcu/memory/read", "", R"({"address":"0x20","words":256})")).words, 256u);
    const auto reorder = command_of<command::ReorderWaveformSignals>(
        route("POST", "/v1/agent/waveform/signals/reorder", "", R"({"source_indices":[9,7],"target_index":2,"placement":"after"})"));
    // The given order is kept, not sorted, because it is the order the signals are to be placed
    // in.
    EXPECT_EQ(reorder.source_indices, (std::vector<std::uint64_t>{9, 7}));
    EXPECT_EQ(reorder.placement, SignalPlacement::After);
    // Exactly at the limit: 4096 bytes pass and one more is refused.
    std::string text(4096, 'a');
    EXPECT_EQ(command_of<command::AiDebugReply>(route("POST", "/v1/agent/ai-debug/reply", "", nlohmann::json{{"text", text}}.dump())).text.size(), 4096u);
    // The first 22 characters are the whole error code, so the message is left out of the
    // comparison.
    EXPECT_EQ(refusal(route("POST", "/v1/agent/ai-debug/reply", "", nlohmann::json{{"text", text + "a"}}.dump())).substr(0, 22), "ai_debug_reply_invalid");
}

// The Windows and POSIX rules take plain text and never ask the system, so both can be checked on
// either platform. In the control character cases the first string is built with its length, 9,
// because a plain C string would end at the NUL and the byte under test would be lost.
TEST(LocalPathRule, WindowsDrivePathsOnly) {
    struct Case { const char* text; LocalPathVerdict verdict; };
    // A drive letter needs a slash of either kind after the colon: "C:run.qm" depends on the
    // drive's current directory, and "\w\run.qm" names no drive. Anything that starts with two
    // backslashes is refused as not local, which covers network shares, the "\\?\" prefix even in
    // front of a drive path, and device names such as COM1.
    const Case cases[] = {
        {"C:\\w\\run.qm", LocalPathVerdict::Accepted},     {"d:/w", LocalPathVerdict::Accepted},
        {"C:run.qm", LocalPathVerdict::NotAbsolute},        {"\\w\\run.qm", LocalPathVerdict::NotAbsolute},
        {"run.qm", LocalPathVerdict::NotAbsolute},          {"\\\\server\\share\\run.qm", LocalPathVerdict::NotLocalDrive},
        {"\\\\?\\C:\\w\\run.qm", LocalPathVerdict::NotLocalDrive}, {"\\\\.\\COM1", LocalPathVerdict::NotLocalDrive},
    };
    for (const Case& c : cases) EXPECT_EQ(windows_local_path_verdict(c.text), c.verdict) << c.text;
    EXPECT_EQ(posix_local_path_verdict("/home/u/a.qm"), LocalPathVerdict::Accepted);
    EXPECT_EQ(posix_local_path_verdict("a.qm"), LocalPathVerdict::NotAbsolute);
    // Control characters: C0, DEL and the C1 range; other non-ASCII letters are names like any.
    for (const std::string& text : {std::string("/w/a\0b.qm", 9), std::string("/w/\x1f"), std::string("/w/\x7f"), std::string("/w/\xc2\x9f")})
        EXPECT_EQ(local_path_verdict(text), LocalPathVerdict::ControlCharacter) << text;
    // These names contain bytes from 0x80 to 0x9f only as parts of longer UTF-8 characters, so the
    // rule must look at decoded characters and not at single bytes. C2 A0 is U+00A0, the first one
    // after the C1 range, and C3 85 is the letter U+00C5, although 0x85 alone would look like a
    // control code.
    for (const std::string text : {"/w/\xc2\xa0x.qm", "/w/\xe7\xb9\x81.qm", "/w/\xc3\x85.qm"})
        EXPECT_EQ(local_path_verdict(text), LocalPathVerdict::Accepted) << text;
    // Only the part after the last dot of the last path component counts: "x.tar.gz" gives "gz",
    // ".." gives nothing, and the dot in the directory "/w.d" is ignored.
    EXPECT_EQ(path_extension("/w/x.tar.gz"), "gz");
    EXPECT_EQ(path_extension("/w/.."), "");
    EXPECT_EQ(path_extension("/w.d/noext"), "");
}

// One shape for each action. Only write_control takes a control value, and must have one; with any
// other action an extra value makes the request invalid rather than being ignored.
TEST(WireRequestReader, AcceptsOnlyTheSixShapes) {
    struct Case { const char* body; bool accepted; };
    // The control must be a JSON integer that fits a byte: 0 and 255 pass, while 256, -1, 5.0 and
    // "5" do not. Members may come in either order. An array is read by position, action first and
    // control second, and its length must fit the action, so ["write_control",16,1] and
    // ["initialize",1] fail. A bare string is not a request, and action names are case sensitive.
    const Case cases[] = {
        {R"({"action":"read_status"})", true},        {R"({"action":"read_status","control":1})", false},
        {R"({"action":"write_control","control":0})", true}, {R"({"control":255,"action":"write_control"})", true},
        {R"({"action":"write_control","control":256})", false}, {R"({"action":"write_control","control":-1})", false},
        {R"({"action":"write_control","control":5.0})", false}, {R"({"action":"write_control","control":"5"})", false},
        {R"({"action":"write_control"})", false},      {R"({"action":"Initialize"})", false},
        {R"({"action":0})", false},                    {"{}", false},
        {R"(["clear_errors"])", true},                 {R"(["write_control",16])", true},
        {R"(["write_control",16,1])", false},          {"[]", false},
        {R"(["initialize",1])", false},                {R"("initialize")", false},
        {"null", false},
    };
    for (const Case& c : cases) EXPECT_EQ(read_wire_request(nlohmann::ordered_json::parse(c.body)).ok(), c.accepted) << c.body;
    // The positional form yields the same request as the object form, with 16 taken as the
    // control.
    EXPECT_EQ(read_wire_request(nlohmann::ordered_json::parse(R"(["write_control",16])")).value(), (WireRequest{WireAction::WriteControl, 16}));
}

}  // namespace
}  // namespace qv::agent
