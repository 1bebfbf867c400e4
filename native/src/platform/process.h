#pragma once
// Child processes for external tools.
//
// Programs are started from an argument vector (never through a shell), with standard input on
// /dev/null and standard output and error on pipes. Each child leads a new process group, and
// the whole group is killed when the ChildProcess is closed or dropped, or when a deadline
// passes, so helpers that a tool starts go with it. The child also gets SIGKILL when the thread
// that spawned it ends (PR_SET_PDEATHSIG), so spawn from the thread that owns the child, or ask
// for outlive_spawning_thread.

#include <cstdint>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "platform/io_error.h"
#include "platform/unique_fd.h"

namespace qv::platform {

struct SpawnOptions {
    // A path, or a bare name looked up in PATH.
    std::filesystem::path program;
    // Arguments after the program name.
    std::vector<std::string> args;
    std::optional<std::filesystem::path> working_dir;
    // Variables set (or replaced) in the child's environment; the rest is inherited.
    std::vector<std::pair<std::string, std::string>> env;
    // Variables removed from the child's environment.
    std::vector<std::string> env_remove;
    // Standard input on a pipe the caller writes (write_stdin), instead of /dev/null.
    bool stdin_pipe = false;
    // Started from a thread that lasts as long as this process, so the child outlives the thread
    // that asked for it (a job thread) and still dies with the process.
    bool outlive_spawning_thread = false;
};

struct ExitStatus {
    std::optional<int> code;    // set when the child exited normally
    std::optional<int> signal;  // set when a signal ended it

    bool success() const { return code && *code == 0; }
    bool operator==(const ExitStatus&) const = default;
};

class ChildProcess {
public:
    static Result<ChildProcess, IoError> spawn(const SpawnOptions& options);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills the process group and reaps the child if it is still running.
    ~ChildProcess();

    pid_t pid() const { return pid_; }

    // The read ends of the child's standard output and error; a reader thread may take them.
    UniqueFd& stdout_pipe() { return stdout_; }
    UniqueFd& stderr_pipe() { return stderr_; }
    UniqueFd take_stdout() { return std::move(stdout_); }
    UniqueFd take_stderr() { return std::move(stderr_); }

    // Writes every byte to the child's standard input (spawned with stdin_pipe). A child that has
    // gone gives EPIPE here, never a signal to this process.
    Status<IoError> write_stdin(std::string_view bytes);
    // Closes the child's standard input: it reads end of file.
    void close_stdin() { stdin_.reset(); }
    bool stdin_open() const { return stdin_.valid(); }

    // The exit status once the child has ended; nullopt while it runs.
    std::optional<ExitStatus> try_wait();
    ExitStatus wait();
    // Waits until the deadline; on time-out kills the group and reports nullopt.
    std::optional<ExitStatus> wait_until(std::chrono::steady_clock::time_point deadline);

    // SIGKILL to the whole process group, then reap.
    ExitStatus kill_tree();
    // The child's peak resident memory once it has been reaped (as the kernel counts it, with
    // what it shared with this process until it started its program).
    std::optional<std::uint64_t> peak_resident_bytes() const { return peak_resident_bytes_; }
    // SIGTERM to the group so it can clean up (an X server removes its lock files), then
    // kill_tree when it has not ended within the grace time.
    ExitStatus terminate_tree(std::chrono::milliseconds grace);

private:
    ChildProcess(pid_t pid, UniqueFd out, UniqueFd err, UniqueFd in)
        : pid_(pid), stdout_(std::move(out)), stderr_(std::move(err)), stdin_(std::move(in)) {}
    void close();

    pid_t pid_ = -1;
    std::optional<ExitStatus> status_;
    std::optional<std::uint64_t> peak_resident_bytes_;
    UniqueFd stdout_;
    UniqueFd stderr_;
    UniqueFd stdin_;
};

struct CapturedOutput {
    ExitStatus status;
    std::string stdout_text;
    std::string stderr_text;
    bool stdout_truncated = false;  // more arrived than the capture limit; the rest was read and dropped
    bool stderr_truncated = false;
    std::optional<std::uint64_t> peak_resident_bytes;  // the child's, once it ended
};

struct RunError {
    enum class Kind { SpawnFailed, TimedOut, ReadFailed, Cancelled };
    Kind kind;
    IoError io;              // for SpawnFailed and ReadFailed
    CapturedOutput partial;  // what arrived before a time-out or a cancel

    std::string message() const;
};

struct RunLimits {
    std::chrono::milliseconds timeout{30'000};
    std::size_t max_stdout_bytes = 16 * 1024 * 1024;
    std::size_t max_stderr_bytes = 1024 * 1024;
};

// Runs a program to completion, capturing its output up to the limits. On time-out the process
// group is killed and the output so far comes back with the error. A `cancel` flag that turns true
// while the program's output is still open ends the run the same way within about 50 ms.
Result<CapturedOutput, RunError> run_captured(const SpawnOptions& options, const RunLimits& limits = {},
                                              const std::atomic<bool>* cancel = nullptr);

// Starts a program that outlives this process: its own session, standard streams on /dev/null,
// nobody waits for it. Fails when the program cannot be executed.
Status<IoError> start_detached(const std::filesystem::path& program, const std::vector<std::string>& args = {});

// Resolves a bare program name through PATH as execvp would; a name with a slash is returned as is.
std::optional<std::filesystem::path> find_program(const std::filesystem::path& program);

// This process's id.
std::uint64_t current_process_id();

}  // namespace qv::platform