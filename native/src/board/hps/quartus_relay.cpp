/*
 * Runs quartus_stp as a child process and exchanges one request line for one marker line with it.
 * Requests go to its standard input; replies come from standard error through a bounded channel,
 * while standard output is collected separately to explain an unexpected exit. The constructor
 * starts the reader threads, and close() stops the child before joining them.
 */
#include "board/hps/quartus_relay.h"

#include <atomic>

#include "backends/tool_session/tool_output_readers.h"
#include "base/ascii_trim.h"

namespace qv::board::hps {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Numbers the script names, so relays started in the same process do not share one.
std::atomic<std::uint64_t> g_relay_scripts{0};

}  // namespace

// The offsets 13 and 15 are the lengths of the two markers, so only the message after them is
// quoted.
std::string check_relay_reply(std::string_view line) {
    if (line.starts_with("QM_DAP_ERROR="))
        return "The Quartus relay stopped: " + std::string(base::trim_ascii_whitespace(line.substr(13)));
    if (line.starts_with("QUELLMAR_ERROR="))
        return "The Quartus relay stopped: " + std::string(base::trim_ascii_whitespace(line.substr(15)));
    return "Unexpected Quartus relay reply: " + std::string(line);
}

Result<std::unique_ptr<QuartusRelay>, std::string> QuartusRelay::start(const std::filesystem::path& quartus_stp,
                                                                        std::string_view script) {
    const std::uint64_t number = g_relay_scripts.fetch_add(1);
    auto written = backends::tool_session::TempScript::write("cpu_debug_relay_" + std::to_string(number), script);
    if (!written) return err("Failed to write the Quartus relay script: " + written.error());
    platform::SpawnOptions options;
    options.program = quartus_stp;
    options.args = {"-t", written->path().string()};
    options.stdin_pipe = true;
    auto child = platform::ChildProcess::spawn(options);
    // A failed start drops the script, which deletes it.
    if (!child) return err("Failed to start " + quartus_stp.string() + ": " + child.error().text());
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<QuartusRelay>(new QuartusRelay(std::move(*child), std::move(*written)));
}

QuartusRelay::QuartusRelay(platform::ChildProcess child, backends::tool_session::TempScript script)
    : child_(std::move(child)), script_(std::move(script)) {
    auto [line_sender, line_receiver] = platform::make_bounded_channel<std::string>(kRelayLineCapacity);
    lines_.emplace(std::move(line_receiver));
    // The protocol arrives on standard error, so that stream feeds the channel read_reply() waits
    // on.
    readers_.emplace_back(backends::tool_session::pump_tool_stdout_lines, child_.take_stderr(), std::move(line_sender),
                          backends::tool_session::ReaderAbandon{});
    auto [out_sender, out_receiver] = platform::make_channel<std::string>();
    readers_.emplace_back(backends::tool_session::pump_tool_stdout_lines, child_.take_stdout(), std::move(out_sender),
                          backends::tool_session::ReaderAbandon{});
    // This thread shares ownership of the line store and locks it for each line, because
    // exit_report() reads it from the owner's thread. It ends when the output reader drops its
    // sender.
    readers_.emplace_back([kept = stdout_lines_, receiver = std::move(out_receiver)]() mutable {
        while (auto line = receiver.recv()) {
            std::lock_guard lock(kept->mutex);
            // Lines past the limit are still received and then dropped, so the channel goes on
            // draining.
            if (kept->lines.size() < kRelayStdoutLinesKept) kept->lines.push_back(std::move(*line));
        }
    });
}

QuartusRelay::~QuartusRelay() { close(); }

std::string QuartusRelay::exit_report() {
    // Gives the child up to 1 s to finish, since its standard error can close before the process
    // ends.
    const auto until = Clock::now() + 1s;
    while (!child_.try_wait() && Clock::now() < until) std::this_thread::sleep_for(20ms);
    // Leaves the reader threads time to store the last output lines before they are collected.
    std::this_thread::sleep_for(200ms);
    std::string joined;
    std::lock_guard lock(stdout_lines_->mutex);
    for (const std::string& raw : stdout_lines_->lines) {
        const std::string_view line = base::trim_ascii_whitespace(raw);
        // Keeps only error lines, joined with " | "; ordinary tool chatter would bury the cause.
        if (!line.starts_with("Error") && !line.starts_with("QUELLMAR_ERROR=") && !line.starts_with("QM_DAP_ERROR="))
            continue;
        if (!joined.empty()) joined += " | ";
        joined += line;
    }
    return joined.empty() ? std::string("The Quartus relay exited") : "The Quartus relay exited: " + joined;
}

Result<std::string, std::string> QuartusRelay::read_reply(std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The remainder is cut to whole milliseconds, so less than 1 ms left counts as expired.
        // After close() there is no channel, and the same error is returned.
        if (left <= 0ms || !lines_) return err(std::string("The Quartus relay did not answer in time"));
        auto line = lines_->recv_timeout(left);
        if (line.disconnected()) return err(exit_report());
        // A wait that ran out goes back to the deadline test, which ends the loop.
        if (!line.has_value()) continue;
        const std::string_view trimmed = base::trim_ascii_whitespace(*line.value);
        // Other lines, such as the tool's own messages, are skipped without extending the
        // deadline.
        if (trimmed.starts_with("QM_DAP_") || trimmed.starts_with("QUELLMAR_ERROR=")) return std::string(trimmed);
    }
}

Result<std::string, std::string> QuartusRelay::exchange(std::string_view request, std::string_view expected_prefix) {
    if (!child_.stdin_open()) return err(std::string("The Quartus relay is closed"));
    if (auto sent = child_.write_stdin(std::string(request) + "\n"); !sent)
        return err("The Quartus relay stopped: " + sent.error().text());
    auto reply = read_reply(kRelayExchangeWait);
    if (!reply) return err(std::move(reply.error()));
    // "QM_DAP_IR=" and "QM_DAP_DR=" are both 10 characters long: "QM_DAP_DR=4BA00477" gives
    // "4BA00477". A new marker of another length would be cut wrongly here.
    if (reply->size() >= 10 && reply->starts_with(expected_prefix)) return reply->substr(10);
    return err(check_relay_reply(*reply));
}

void QuartusRelay::close() {
    // On a second call the input is already closed, so no further QUIT is written.
    if (child_.stdin_open()) {
        (void)child_.write_stdin("QUIT\n");
        child_.close_stdin();
    }
    // Time for the script to unlock and close the device on QUIT; killing it at once would skip
    // that.
    const auto until = Clock::now() + 3s;
    while (!child_.try_wait() && Clock::now() < until) std::this_thread::sleep_for(20ms);
    child_.kill_tree();
    // Deleted only after the child has been ended, as quartus_stp runs from this file.
    script_.reset();
    // The standard-error reader may wait on a full channel: dropping the receiver frees it.
    lines_.reset();
    // Joining must come last: the readers finish once the child's pipes close and the receiver is
    // gone. A thread still joinable at destruction would terminate the program.
    for (std::thread& reader : readers_)
        if (reader.joinable()) reader.join();
    readers_.clear();
}

}  // namespace qv::board::hps
