/*
 * Runs a script in quartus_stp under a time limit and an output limit. run_quartus_stp_bounded
 * spawns the child, hands its two pipes to reader threads and lets watch poll both readers and the
 * exit status from the calling thread. The readers report through oneshot channels, and a shared
 * abandon flag tells them to stop early. Once watch returns, with a result or an error, the
 * process tree is killed, the flag set and both threads joined.
 */
#include "board/de1/bounded_stp_run.h"

#include "base/ascii_text.h"
#include "base/ascii_trim.h"
#include "base/utf8.h"
#include "platform/descriptor_io.h"
#include "platform/process.h"

#include <array>
#include <optional>
#include <thread>

namespace qv::board::de1 {
namespace {

using namespace std::chrono_literals;

struct Stream {
    platform::OneshotReceiver<ToolOutputResult> receiver;
    std::optional<ToolOutputResult> result;
};

// Polls a stream once; an error text when its reader failed or vanished.
std::optional<std::string> poll_stream(Stream& stream) {
    // A stream that already has its result is not polled again, since its sender gives one value.
    if (stream.result) return std::nullopt;
    auto received = stream.receiver.try_recv();
    if (received.disconnected()) return std::string("DE1 output reader failed.");
    if (!received.has_value()) return std::nullopt;
    stream.result = std::move(*received.value);
    if (!*stream.result) return stream.result->error();
    return std::nullopt;
}

Result<StpRunOutput, std::string> watch(platform::ChildProcess& child, Stream& out, Stream& err_stream,
                                        platform::MonotonicInstant run_deadline) {
    std::optional<platform::ExitStatus> exit;
    while (true) {
        for (Stream* stream : {&out, &err_stream})
            if (auto failed = poll_stream(*stream)) return err(std::move(*failed));
        // The deadline is tested before the exit status, so a run that completes just as time runs
        // out is still reported as expired.
        if (platform::monotonic_now() >= run_deadline) return err(std::string(kDeadlineText));
        if (!exit) exit = child.try_wait();
        // Exit alone is not enough: the readers may still be draining the pipes after the child
        // has gone, so both results are awaited too.
        if (exit && out.result && err_stream.result) break;
        std::this_thread::sleep_for(5ms);
    }
    const std::string& stdout_text = out.result->value();
    const std::string& stderr_text = err_stream.result->value();
    if (!base::is_valid_utf8(stdout_text)) return err(std::string("Invalid DE1 stdout encoding."));
    if (!base::is_valid_utf8(stderr_text)) return err(std::string("Invalid DE1 stderr encoding."));
    return StpRunOutput{stdout_text, exit->success(), stderr_text};
}

}  // namespace

void read_de1_tool_output(platform::UniqueFd pipe, platform::OneshotSender<ToolOutputResult> result,
                          std::shared_ptr<const std::atomic<bool>> abandon) {
    std::string bytes;
    std::array<char, 8192> buffer{};
    // Reading goes one byte past the cap to tell output of exactly 65,536 bytes (accepted) from
    // longer output (refused). With 65,530 bytes held and 8,192 read, 7 are appended, making
    // 65,537.
    while (bytes.size() <= kToolOutputCap && !abandon->load()) {
        // The 100 ms limit lets the loop look at the abandon flag even when the tool stays silent.
        const platform::PipeRead read = platform::read_within(pipe.get(), buffer, 100ms);
        if (read.outcome == platform::PipeReadOutcome::End) break;
        if (read.outcome == platform::PipeReadOutcome::Bytes)
            bytes.append(buffer.data(), std::min(read.size, kToolOutputCap + 1 - bytes.size()));
    }
    pipe.reset();
    if (abandon->load()) {
        result.send(err(std::string("DE1 output read failed.")));
    } else if (bytes.size() > kToolOutputCap) {
        result.send(err(std::string("DE1 output cap exceeded.")));
    } else {
        result.send(std::move(bytes));
    }
}

Result<StpRunOutput, std::string> run_quartus_stp_bounded(const std::filesystem::path& quartus_stp,
                                                          const std::filesystem::path& script,
                                                          platform::MonotonicInstant request_deadline) {
    // A request deadline 3 s away gives a 3 s run; one 20 s away is cut to 8 s.
    const auto run_deadline = std::min(platform::monotonic_now() + kStpRunBound, request_deadline);
    if (platform::monotonic_now() >= run_deadline) return err(std::string(kDeadlineText));
    platform::SpawnOptions options;
    options.program = quartus_stp;
    options.args = {"-t", script.string()};
    // The child leads its own process group, which goes with it on every way out below.
    auto child = platform::ChildProcess::spawn(options);
    if (!child) return err(std::string("Could not start bounded Quartus STP."));
    if (!child->stdout_pipe().valid()) return err(std::string("Missing tool stdout."));
    if (!child->stderr_pipe().valid()) return err(std::string("Missing tool stderr."));

    auto abandon = std::make_shared<std::atomic<bool>>(false);
    auto [out_sender, out_receiver] = platform::make_oneshot<ToolOutputResult>();
    auto [err_sender, err_receiver] = platform::make_oneshot<ToolOutputResult>();
    std::thread out_reader(read_de1_tool_output, child->take_stdout(), std::move(out_sender), abandon);
    std::thread err_reader(read_de1_tool_output, child->take_stderr(), std::move(err_sender), abandon);
    Stream out{std::move(out_receiver), std::nullopt};
    Stream err_stream{std::move(err_receiver), std::nullopt};

    auto result = watch(*child, out, err_stream, run_deadline);
    // Killing the tree and setting the flag come before the joins, which could otherwise wait on a
    // reader whose pipe is still held open.
    child->kill_tree();
    abandon->store(true);
    out_reader.join();
    err_reader.join();
    return result;
}

bool output_reports_error(std::string_view line) {
    // A summary such as "info: 0 errors" passes, as its "error" is followed by neither a colon nor
    // a blank and bracket.
    const std::string lower = base::ascii_lower(base::trim_ascii_whitespace(line));
    return lower.starts_with("error") || lower.starts_with("fatal") || lower.find("error:") != std::string::npos ||
           lower.find("error (") != std::string::npos;
}

}  // namespace qv::board::de1
