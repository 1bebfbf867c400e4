#pragma once
// One bounded run of `quartus_stp -t <script>`: standard input empty, both output streams read
// by a thread each and capped at 64 KiB, at most 8 s (or less, up to the request's deadline),
// and the child's whole process group ended on every way out.

#include "base/result.h"
#include "platform/channel.h"
#include "platform/clock.h"
#include "platform/unique_fd.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace qv::board::de1 {

inline constexpr std::chrono::seconds kStpRunBound{8};
inline constexpr std::size_t kToolOutputCap = 65'536;

inline constexpr std::string_view kDeadlineText =
    "DE1 request/process deadline expired; outcome may be unknown. Do not retry a write blindly.";

struct StpRunOutput {
    std::string stdout_text;
    bool exit_success = false;
    std::string stderr_text;
};

Result<StpRunOutput, std::string> run_quartus_stp_bounded(const std::filesystem::path& quartus_stp,
                                                          const std::filesystem::path& script,
                                                          platform::MonotonicInstant request_deadline);

using ToolOutputResult = Result<std::string, std::string>;

// A reader thread's body: the pipe to its end (at most kToolOutputCap + 1 bytes), sent once as
// bytes or an error text; the pipe is closed in every case. `abandon` ends it early.
void read_de1_tool_output(platform::UniqueFd pipe, platform::OneshotSender<ToolOutputResult> result,
                          std::shared_ptr<const std::atomic<bool>> abandon);

// Whether a tool output line reports an error: trimmed and lower-cased, it starts with "error"
// or "fatal", or holds "error:" or "error (".
bool output_reports_error(std::string_view line);

}  // namespace qv::board::de1
