/*
 * Checks the arguments of a wait by hand, then blocks the calling thread while it polls the status
 * document, judging each successful reply with wait_condition_reached. The loop ends on a failed
 * poll, on the condition or on the time limit; the last two share one reply built from the last
 * document. The UNTIL table translates the until text on the way in and back again for the reply.
 */
#include "agent/mcp/wait_tool.h"

#include "platform/clock.h"

#include <array>
#include <thread>

namespace qv::agent::mcp {
namespace {

// Read in both directions, so texts and values must each be unique. A new value also needs a case
// in wait_condition_reached, a mention in invalid_wait_reply and a place in the enum of the
// advertised schema.
constexpr std::array<std::pair<std::string_view, WaitUntil>, 8> UNTIL = {{
    {"chain_scan_done", WaitUntil::ChainScanDone},
    {"capture_stopped", WaitUntil::CaptureStopped},
    {"terminal_idle", WaitUntil::TerminalIdle},
    {"cpu_operation_done", WaitUntil::CpuOperationDone},
    {"cpu_debug_read_done", WaitUntil::CpuDebugReadDone},
    {"waveform_load_done", WaitUntil::WaveformLoadDone},
    {"waveform_save_done", WaitUntil::WaveformSaveDone},
    {"waveform_report_done", WaitUntil::WaveformReportDone},
}};

http::AgentReply invalid_wait_reply() {
    return http::bad_request_reply(
        "wait_request_invalid",
        "until must be chain_scan_done, capture_stopped, terminal_idle, cpu_operation_done, waveform_load_done, "
        "waveform_save_done, waveform_report_done or cpu_debug_read_done; timeout_ms is 100 through 9000");
}

// A missing or non-boolean flag does not count as false, so the wait goes on. The contains test
// comes first because at() throws on a path that is not there.
bool pointer_is_false(const nlohmann::json& document, const char* pointer) {
    const nlohmann::json::json_pointer at(pointer);
    if (!document.contains(at)) return false;
    const auto& value = document.at(at);
    return value.is_boolean() && !value.get<bool>();
}

// Leans the other way from pointer_is_false: a document that is no object counts as absent, which
// ends the wait.
bool member_absent_or_null(const nlohmann::json& document, const char* key) {
    if (!document.is_object()) return true;
    const auto it = document.find(key);
    return it == document.end() || it->is_null();
}

}  // namespace

std::optional<WaitUntil> wait_until_from_text(std::string_view text) {
    for (const auto& [name, until] : UNTIL)
        if (name == text) return until;
    return std::nullopt;
}

std::string_view wait_until_text(WaitUntil until) {
    for (const auto& [name, value] : UNTIL)
        if (value == until) return name;
    return {};
}

bool wait_condition_reached(WaitUntil until, const nlohmann::json& document) {
    switch (until) {
        case WaitUntil::ChainScanDone: return pointer_is_false(document, "/operations/chain_scan_running");
        case WaitUntil::CaptureStopped: return pointer_is_false(document, "/operations/capture_running");
        case WaitUntil::TerminalIdle: return pointer_is_false(document, "/operations/terminal_macro_running");
        case WaitUntil::CpuOperationDone: return pointer_is_false(document, "/operations/cpu_operation_running");
        case WaitUntil::CpuDebugReadDone: return pointer_is_false(document, "/operations/cpu_debug_read_running");
        case WaitUntil::WaveformLoadDone: return member_absent_or_null(document, "waveform_load");
        case WaitUntil::WaveformSaveDone: return member_absent_or_null(document, "waveform_save");
        case WaitUntil::WaveformReportDone: {
            if (!document.is_object()) return true;
            const auto report = document.find("waveform_report");
            if (report == document.end() || !report->is_object()) return true;
            const auto state = report->find("state");
            if (state == report->end() || !state->is_string()) return true;
            // Just these two states keep the wait going; other text, like a missing report or
            // state, counts as finished.
            return *state != "capturing" && *state != "pending";
        }
    }
    return false;
}

http::AgentReply wait_for_operation(const StatusPoll& poll_status, const nlohmann::ordered_json& arguments,
                                    const WaitTiming& timing) {
    if (!arguments.is_object()) return invalid_wait_reply();
    for (auto it = arguments.begin(); it != arguments.end(); ++it)
        if (it.key() != "until" && it.key() != "timeout_ms") return invalid_wait_reply();
    const auto until_member = arguments.find("until");
    if (until_member == arguments.end() || !until_member->is_string()) return invalid_wait_reply();
    const auto until = wait_until_from_text(until_member->get_ref<const std::string&>());
    if (!until) return invalid_wait_reply();
    std::uint64_t timeout_ms = 5000;
    if (const auto timeout = arguments.find("timeout_ms"); timeout != arguments.end()) {
        // A negative number, 5000.0 or an explicit null is refused; leaving the key out is what
        // gives 5000.
        if (!timeout->is_number_unsigned()) return invalid_wait_reply();
        timeout_ms = timeout->get<std::uint64_t>();
        if (timeout_ms < 100 || timeout_ms > 9000) return invalid_wait_reply();
    }
    const auto timeout = std::chrono::milliseconds(timeout_ms);
    const auto start = platform::monotonic_now();

    http::AgentReply last;
    bool reached = false;
    std::chrono::milliseconds elapsed{0};
    while (true) {
        // Polling precedes the time check, so a condition that already holds is answered without
        // sleeping, and there is a final look after the last sleep.
        last = poll_status();
        if (!last.success()) return last;
        reached = wait_condition_reached(*until, last.body);
        elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(platform::monotonic_now() - start);
        if (reached || elapsed >= timeout) break;
        // The sleep is cut to the time left, which is above zero after the break test. With a 500
        // ms limit, a 150 ms interval and instant polls it sleeps about 150, 150, 150, then 50.
        std::this_thread::sleep_for(std::min(timing.poll_interval, timeout - elapsed));
    }

    nlohmann::json state = nlohmann::json::object();
    for (const char* key : {"last_jtag_error", "operations", "status", "terminal", "waveform", "waveform_load", "waveform_report"}) {
        // Absent keys become null, so the reply keeps the same shape; a body that is no object
        // gives seven nulls.
        const bool present = last.body.is_object() && last.body.contains(key);
        state[key] = present ? last.body.at(key) : nlohmann::json(nullptr);
    }
    return {200,
            {{"ok", true},
             {"reached", reached},
             {"state", std::move(state)},
             {"until", std::string(wait_until_text(*until))},
             {"waited_ms", static_cast<std::uint64_t>(elapsed.count())}}};
}

}  // namespace qv::agent::mcp
