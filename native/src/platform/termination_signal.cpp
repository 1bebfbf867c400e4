/*
 * Turns SIGTERM and SIGINT into a flag and a byte in a pipe. A detached thread blocks on the
 * pipe's read end and calls the stored wake function from ordinary thread context, where it is
 * free of the limits on signal handlers. The flag is set before the byte is written, so a woken
 * thread that calls take_termination_request finds the request.
 */
#include "platform/termination_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/thread_name.h"

namespace qv::platform {
namespace {

std::atomic<bool> g_requested{false};
std::atomic<TerminationWake> g_wake{nullptr};
int g_pipe_write = -1;

extern "C" void on_termination_signal(int) {
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    g_requested.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe_write, &byte, 1);  // async-signal-safe
    errno = saved;
}

void watch_pipe(int read_end) {
    name_current_thread("qv-signals");
    char byte = 0;
    for (;;) {
        const ssize_t got = ::read(read_end, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        if (TerminationWake wake = g_wake.load()) wake();
    }
}

bool install() {
    int fds[2] = {-1, -1};
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // A full pipe must never block the handler; the watcher only needs one byte to wake.
    ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
    // Set before the handlers are installed, because they write to it.
    g_pipe_write = fds[1];
    try {
        std::thread(watch_pipe, fds[0]).detach();
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        g_pipe_write = -1;
        return false;
    }
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return true;
}

}  // namespace

bool watch_termination_signals(TerminationWake wake) {
    g_wake.store(wake);
    static std::once_flag once;
    static bool installed = false;
    std::call_once(once, [] { installed = install(); });
    return installed;
}

// The exchange reads and clears in one step, so a signal arriving in between is not lost.
bool take_termination_request() { return g_requested.exchange(false); }

}  // namespace qv::platform
