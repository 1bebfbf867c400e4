/*
 * Starts programs with fork and execve, tracks each one as the leader of its own process group,
 * and collects its output and exit status. A spawn prepares its strings and pipes first, forks,
 * then reads an error pipe to learn whether the program really started. Later calls share one
 * cached status: once it is set, the child has been waited for and its pid is no longer signalled.
 * The captured run builds on this with a poll loop under a deadline, while the detached start
 * keeps no handle on its program.
 */
#include "platform/process.h"

#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

extern char** environ;

namespace qv::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Splits a raw wait status, filling one field at most. On Linux a raw 768 (3 * 256) gives code 3,
// and a raw 9 gives signal 9 with no code.
ExitStatus decode_status(int raw) {
    ExitStatus status;
    if (WIFEXITED(raw)) status.code = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) status.signal = WTERMSIG(raw);
    return status;
}

// Waits for the child to end (its group already signalled) and reads how it ended, and its
// peak resident memory.
ExitStatus reap(pid_t pid, std::optional<std::uint64_t>& peak_resident_bytes) {
    int raw = 0;
    struct rusage usage {};
    pid_t done;
    do {
        done = ::wait4(pid, &raw, 0, &usage);
    } while (done < 0 && errno == EINTR);
    // When the wait fails there is nothing to decode: both fields stay empty, so success() is
    // false, and the peak memory is left unset.
    if (done != pid) return ExitStatus{};
    peak_resident_bytes = static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
    return decode_status(raw);
}

// The regular-file test is needed because a folder can also pass the X_OK check. stat follows
// links, so a link to a program counts.
bool is_executable_file(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The child's environment: ours, minus removed names, with the overrides applied.
std::vector<std::string> build_environment(const SpawnOptions& options) {
    std::map<std::string, std::string> vars;
    std::vector<std::string> order;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string text(*entry);
        const auto eq = text.find('=');
        // An entry without '=' has no name to match against and is left out of the child's
        // environment.
        if (eq == std::string::npos) continue;
        std::string name = text.substr(0, eq);
        // When the inherited list holds a name twice, emplace keeps the first value. `order`
        // remembers the sequence of arrival, which the sorted map loses.
        if (vars.emplace(name, text.substr(eq + 1)).second) order.push_back(name);
    }
    // Removal comes before the overrides, so a name found in both lists ends up set. Its place in
    // `order` may remain, which is why the output loop looks every name up again.
    for (const auto& name : options.env_remove) vars.erase(name);
    for (const auto& [name, value] : options.env) {
        if (vars.insert_or_assign(name, value).second) order.push_back(name);
    }
    std::vector<std::string> out;
    for (const auto& name : order) {
        auto it = vars.find(name);
        if (it != vars.end()) out.push_back(name + "=" + it->second);
    }
    return out;
}

// The pointers lead into the strings' own buffers, so `texts` must outlive the result and must not
// be changed meanwhile. The closing nullptr is how execve and posix_spawn find the end of the
// list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

// Writes errno into the error pipe from the forked child; only async-signal-safe calls here.
[[noreturn]] void child_fail(int error_fd, int code) {
    // The code travels as the raw bytes of one int, the size the parent expects back. It is far
    // below PIPE_BUF, so the write is not split.
    ssize_t ignored = ::write(error_fd, &code, sizeof code);
    (void)ignored;
    ::_exit(127);
}

// Has the child ended? Looks without reaping, so its pid (and so its group id) stays reserved.
bool child_has_exited(pid_t pid) {
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 when the child is still running. A zero si_pid is then
    // what tells that case from an ended child.
    info.si_pid = 0;
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR) return true;  // ECHILD: already gone
    }
    return info.si_pid == pid;
}

}  // namespace

std::optional<std::filesystem::path> find_program(const std::filesystem::path& program) {
    const std::string name = program.string();
    if (name.empty()) return std::nullopt;
    // A name with a slash is not tested here; a missing or unusable file shows up later, when
    // execve fails.
    if (name.find('/') != std::string::npos) return program;
    const char* path_var = std::getenv("PATH");
    std::string search = path_var != nullptr ? path_var : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= search.size()) {
        // An empty entry means the current folder. For "/a::/b" the rounds cover 0 to 2, 3 to 3
        // and 4 to 6, giving "/a", "." and "/b"; start is then 7, past the size of 6, and the loop
        // ends.
        const std::size_t end = std::min(search.find(':', start), search.size());
        std::string folder = search.substr(start, end - start);
        if (folder.empty()) folder = ".";
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

namespace {

// The thread that spawns children meant to outlive the thread asking for them. It lives as long
// as the process and is never destroyed, so a child's parent-death signal comes only with the
// process's own end.
class SpawnKeeper {
public:
    static SpawnKeeper& instance() {
        // The static local is initialised once even when several threads arrive together, so there
        // is one keeper thread. The object stays allocated because the detached thread goes on
        // using its lock and queue.
        static SpawnKeeper* keeper = [] {
            auto* made = new SpawnKeeper;
            std::thread([made] { made->run(); }).detach();
            return made;
        }();
        return *keeper;
    }

    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }

private:
    [[noreturn]] void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                // The condition is tested before sleeping and after each wake-up, so a job posted
                // early is not missed and a spurious wake-up does not reach an empty queue.
                ready_.wait(lock, [&] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The job runs with the lock released, so other threads can post while a spawn is in
            // progress. Jobs run one after another in the order posted.
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
};

}  // namespace

Result<ChildProcess, IoError> ChildProcess::spawn(const SpawnOptions& options) {
    if (options.outlive_spawning_thread) {
        SpawnOptions here = options;
        // The flag must be cleared in the copy: otherwise the keeper thread would post a second
        // job to itself and wait for it forever.
        here.outlive_spawning_thread = false;
        std::promise<Result<ChildProcess, IoError>> spawned;
        auto result = spawned.get_future();
        SpawnKeeper::instance().post([&here, &spawned] { spawned.set_value(spawn(here)); });
        // The job works on locals of this call by reference, so the call has to stay here until
        // the result arrives.
        return result.get();
    }
    const auto resolved = find_program(options.program);
    if (!resolved) return err(IoError::from_errno(ENOENT));

    // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
    std::string program_path = resolved->string();
    // The first argument is the name as the caller gave it, while execve gets the path that was
    // found.
    std::vector<std::string> argv_texts{options.program.string()};
    argv_texts.insert(argv_texts.end(), options.args.begin(), options.args.end());
    std::vector<std::string> env_texts = build_environment(options);
    std::vector<char*> argv = pointers(argv_texts);
    std::vector<char*> envp = pointers(env_texts);
    std::string working_dir = options.working_dir ? options.working_dir->string() : std::string();

    int out_pipe[2], err_pipe[2], error_pipe[2];
    // Each pipe end goes into a UniqueFd right after creation, so an early return closes what was
    // opened so far. O_CLOEXEC keeps these descriptors out of programs started by other threads.
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) return err(IoError::from_errno(errno));
    UniqueFd out_read(out_pipe[0]), out_write(out_pipe[1]);
    if (::pipe2(err_pipe, O_CLOEXEC) != 0) return err(IoError::from_errno(errno));
    UniqueFd err_read(err_pipe[0]), err_write(err_pipe[1]);
    if (::pipe2(error_pipe, O_CLOEXEC) != 0) return err(IoError::from_errno(errno));
    UniqueFd error_read(error_pipe[0]), error_write(error_pipe[1]);
    UniqueFd dev_null(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!dev_null.valid()) return err(IoError::from_errno(errno));
    UniqueFd in_read, in_write;
    if (options.stdin_pipe) {
        int in_pipe[2];
        if (::pipe2(in_pipe, O_CLOEXEC) != 0) return err(IoError::from_errno(errno));
        in_read = UniqueFd(in_pipe[0]);
        in_write = UniqueFd(in_pipe[1]);
    }
    const int child_stdin = options.stdin_pipe ? in_read.get() : dev_null.get();

    // Taken before the fork, so the child can compare it with getppid() and notice a parent that
    // has already gone.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return err(IoError::from_errno(errno));
    if (pid == 0) {
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the parent died before the signal was armed
        // Ignored signals and the blocked-signal mask survive execve. Without these resets the new
        // program could start with SIGPIPE ignored or with signals blocked.
        struct sigaction default_action {};
        default_action.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &default_action, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // A copy made by dup2 does not carry close-on-exec, so the three standard streams stay
        // open in the program while the original pipe ends close.
        if (::dup2(child_stdin, STDIN_FILENO) < 0 || ::dup2(out_write.get(), STDOUT_FILENO) < 0 ||
            ::dup2(err_write.get(), STDERR_FILENO) < 0)
            child_fail(error_write.get(), errno);
        if (!working_dir.empty() && ::chdir(working_dir.c_str()) != 0) child_fail(error_write.get(), errno);
        ::execve(program_path.c_str(), argv.data(), envp.data());
        child_fail(error_write.get(), errno);
    }

    ::setpgid(pid, pid);  // also from this side, so the group exists before anyone signals it
    // The parent must let go of the child's ends. A write end kept here would hold back end of
    // file on the output and error pipes, and a kept stdin read end would hide that the child has
    // gone.
    out_write.reset();
    err_write.reset();
    error_write.reset();
    in_read.reset();

    int child_errno = 0;
    ssize_t got;
    do {
        // This blocks until the child's fate is known. A successful execve closes the last write
        // end and the read gives 0 bytes; a failed step sends its errno as one whole int.
        got = ::read(error_read.get(), &child_errno, sizeof child_errno);
    } while (got < 0 && errno == EINTR);
    if (got == static_cast<ssize_t>(sizeof child_errno)) {
        int raw = 0;
        // The failed child is on its way out with 127. It is reaped here because no ChildProcess
        // is made that could do it later.
        while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        return err(IoError::from_errno(child_errno));
    }
    return ChildProcess(pid, std::move(out_read), std::move(err_read), std::move(in_write));
}

// The source is left with pid -1, so its destructor neither signals nor reaps the child that now
// belongs to the new object.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      status_(std::move(other.status_)),
      peak_resident_bytes_(other.peak_resident_bytes_),
      stdout_(std::move(other.stdout_)),
      stderr_(std::move(other.stderr_)),
      stdin_(std::move(other.stdin_)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held so far is ended first; overwriting its pid would leave it running with no
        // owner.
        close();
        pid_ = std::exchange(other.pid_, -1);
        status_ = std::move(other.status_);
        peak_resident_bytes_ = other.peak_resident_bytes_;
        stdout_ = std::move(other.stdout_);
        stderr_ = std::move(other.stderr_);
        stdin_ = std::move(other.stdin_);
    }
    return *this;
}

ChildProcess::~ChildProcess() { close(); }

void ChildProcess::close() {
    stdin_.reset();
    // A child with a known status has been waited for, and its pid may already belong to another
    // process, so no signal is sent.
    if (pid_ > 0 && !status_) kill_tree();
    stdout_.reset();
    stderr_.reset();
    pid_ = -1;
}

Status<IoError> ChildProcess::write_stdin(std::string_view bytes) {
    if (!stdin_.valid()) return err(IoError::from_errno(EBADF));
    // SIGPIPE is held back on this thread while writing, and one raised by this write is taken
    // before it is let through again, so a child that went away gives EPIPE.
    sigset_t pipe_signal, previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigset_t pending;
    sigpending(&pending);
    // Standard signals do not queue, so a SIGPIPE that was already pending cannot be told from one
    // raised by this write. It is left for whoever it was meant for.
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
    auto written = write_all(stdin_.get(), bytes);
    if (!written && written.error().code == EPIPE && !was_pending) {
        // A zero timeout makes sigtimedwait take a pending signal or return at once, so the call
        // cannot hang when none is there.
        const timespec no_wait{0, 0};
        while (::sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return written;
}

std::optional<ExitStatus> ChildProcess::try_wait() {
    if (status_) return status_;
    if (pid_ <= 0) return std::nullopt;
    if (!child_has_exited(pid_)) return std::nullopt;
    // The leader has ended: what is left of its group goes with it, then the leader is reaped.
    ::kill(-pid_, SIGKILL);
    status_ = reap(pid_, peak_resident_bytes_);
    return status_;
}

ExitStatus ChildProcess::wait() {
    while (true) {
        if (auto status = try_wait()) return *status;
        if (pid_ <= 0) return ExitStatus{};
        siginfo_t info{};
        // Blocks without reaping, so the next try_wait still finds the ended leader, kills the
        // rest of its group and records the status.
        if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno != EINTR) {
            return try_wait().value_or(ExitStatus{});
        }
    }
}

// The child is looked at before the clock, so one that has ended gives its status even after the
// deadline. An empty result means a time-out or an object without a child; after a time-out the
// killed child's status is kept.
std::optional<ExitStatus> ChildProcess::wait_until(Clock::time_point deadline) {
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        if (auto status = try_wait()) return status;
        if (pid_ <= 0) return std::nullopt;
        const auto now = Clock::now();
        if (now >= deadline) {
            kill_tree();
            return std::nullopt;
        }
        // The pauses run 1, 2, 4, 8, 16 and then 20 ms, so a short program is noticed quickly and
        // a long one costs little. A pause is cut to the time left before the deadline.
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

ExitStatus ChildProcess::terminate_tree(std::chrono::milliseconds grace) {
    if (status_) return *status_;
    if (pid_ <= 0) return ExitStatus{};
    ::kill(-pid_, SIGTERM);
    // On a time-out wait_until has already killed and reaped the group, so the kill_tree below
    // just returns the stored status.
    if (auto status = wait_until(Clock::now() + grace)) return *status;
    return kill_tree();
}

ExitStatus ChildProcess::kill_tree() {
    if (status_) return *status_;
    // This guard matters: with pid_ at -1 the second kill below would address every process this
    // user may signal.
    if (pid_ <= 0) return ExitStatus{};
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so the wait ends once the kernel has taken the leader down.
    // Storing the result stops later calls from signalling the pid again.
    status_ = reap(pid_, peak_resident_bytes_);
    return *status_;
}

std::string RunError::message() const {
    switch (kind) {
        case Kind::SpawnFailed: return "The program could not be started: " + io.text();
        case Kind::TimedOut: return "The program did not finish in time and was stopped.";
        case Kind::ReadFailed: return "The program's output could not be read: " + io.text();
        case Kind::Cancelled: return "The program was stopped before it finished.";
    }
    return {};
}

Result<CapturedOutput, RunError> run_captured(const SpawnOptions& options, const RunLimits& limits,
                                              const std::atomic<bool>* cancel) {
    // The clock starts before the spawn, so the time needed to start the program counts towards
    // the limit.
    const auto deadline = Clock::now() + limits.timeout;
    auto spawned = ChildProcess::spawn(options);
    if (!spawned) return err(RunError{RunError::Kind::SpawnFailed, spawned.error(), {}});
    ChildProcess child = std::move(spawned).value();

    CapturedOutput captured;
    struct Stream {
        UniqueFd* fd;
        std::string* text;
        bool* truncated;
        std::size_t limit;
    };
    Stream streams[2] = {
        {&child.stdout_pipe(), &captured.stdout_text, &captured.stdout_truncated, limits.max_stdout_bytes},
        {&child.stderr_pipe(), &captured.stderr_text, &captured.stderr_truncated, limits.max_stderr_bytes},
    };
    std::vector<char> buffer(64 * 1024);

    const auto cancelled = [&] { return cancel != nullptr && cancel->load(); };
    // Both pipes are read in turn as data comes. Draining one to its end first could leave the
    // child stuck on a full pipe at the other.
    while (streams[0].fd->valid() || streams[1].fd->valid()) {
        const auto now = Clock::now();
        if (now >= deadline || cancelled()) {
            captured.status = child.kill_tree();
            // When the flag is set and the deadline has passed in the same round, the cancel is
            // what gets reported.
            return err(RunError{cancelled() ? RunError::Kind::Cancelled : RunError::Kind::TimedOut, {}, std::move(captured)});
        }
        // Leftover helpers may hold the pipes open after the tool itself ended: the group goes
        // when the leader has gone, which closes the pipes.
        child.try_wait();

        pollfd fds[2];
        int count = 0;
        Stream* order[2];
        for (auto& stream : streams) {
            if (!stream.fd->valid()) continue;
            fds[count] = pollfd{stream.fd->get(), POLLIN, 0};
            // Closed streams take no slot, so `order` leads from a slot back to its stream: with
            // stdout finished, slot 0 is stderr.
            order[count++] = &stream;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        // The added 1 makes up for rounding down, so a remainder under 1 ms waits 1 ms and does
        // not spin. With 12 ms left the wait is 13; with 30000 it is 50, which keeps the cancel
        // flag and the leader's exit in view.
        const int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(std::min<long long>(left + 1, 50)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            child.kill_tree();
            return err(RunError{RunError::Kind::ReadFailed, IoError::from_errno(code), std::move(captured)});
        }
        for (int i = 0; i < count; ++i) {
            // Any event leads to a read, hang-up included, because the read is what delivers the
            // last bytes and then end of file.
            if (fds[i].revents == 0) continue;
            Stream& stream = *order[i];
            const ssize_t got = ::read(stream.fd->get(), buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                const int code = errno;
                child.kill_tree();
                return err(RunError{RunError::Kind::ReadFailed, IoError::from_errno(code), std::move(captured)});
            }
            if (got == 0) {
                stream.fd->reset();
                continue;
            }
            // With a limit of 100, 90 bytes held and 25 read, room is 10: ten are kept and the
            // stream is marked truncated. Reading goes on at room 0, so the child does not block
            // on a full pipe.
            const std::size_t room = stream.limit - std::min(stream.limit, stream.text->size());
            const std::size_t keep = std::min(room, static_cast<std::size_t>(got));
            stream.text->append(buffer.data(), keep);
            if (keep < static_cast<std::size_t>(got)) *stream.truncated = true;
        }
    }

    // A program may close its outputs and keep running, so the end of both streams is not yet its
    // exit; the same deadline still applies.
    auto status = child.wait_until(deadline);
    if (!status) {
        // The group is already dead and reaped at this point; the call only fetches the stored
        // status.
        captured.status = child.kill_tree();
        return err(RunError{RunError::Kind::TimedOut, {}, std::move(captured)});
    }
    captured.status = *status;
    captured.peak_resident_bytes = child.peak_resident_bytes();
    return captured;
}

Status<IoError> start_detached(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv_texts{program.string()};
    argv_texts.insert(argv_texts.end(), args.begin(), args.end());
    std::vector<char*> argv = pointers(argv_texts);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A new session takes the program away from this process's terminal and group, and the empty
    // mask keeps signals blocked on this thread from staying blocked in it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    // posix_spawn returns the error number itself, so errno is not read. It does no PATH search,
    // so a bare name is looked for in the current folder.
    const int code = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (code != 0) return err(IoError::from_errno(code));
    return ok_unit();
}

std::uint64_t current_process_id() { return static_cast<std::uint64_t>(::getpid()); }

}  // namespace qv::platform
