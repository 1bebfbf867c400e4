#pragma once
// Running `jtagconfig`: a child process in its own process group with bounded output and a
// deadline; the whole group is killed when the run gives up.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace qv::backends::quartus {

struct JtagconfigLimits {
    std::chrono::milliseconds deadline{15'000};
    std::size_t max_stream_bytes = 262'144;
};

// Runs jtagconfig with the given arguments (none, or "-n") and returns its listing. A `cancel`
// flag that turns true ends the run early.
Result<std::string, std::string> run_jtagconfig(const std::filesystem::path& program,
                                                const std::vector<std::string>& args,
                                                const JtagconfigLimits& limits = {},
                                                const std::atomic<bool>* cancel = nullptr);

}  // namespace qv::backends::quartus
