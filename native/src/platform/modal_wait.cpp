/*
 * Runs a child program to its end while the window thread's hook keeps getting its turn. One
 * mutex-guarded slot holds the hook together with the thread that set it. run_modal_child first
 * reads both output pipes until they end, then asks for the exit status until there is one, and
 * calls the hook on each pass of both loops.
 */
#include "platform/modal_wait.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

namespace qv::platform {
namespace {

// The longest one poll waits for output before the hook gets its next turn.
constexpr int kHookEveryMs = 20;
constexpr std::size_t kMaxOutputBytes = 64 * 1024;

struct HookSlot {
    std::mutex mutex;
    ModalWaitHook hook;
    std::thread::id owner;
};

HookSlot& slot() {
    static HookSlot s;
    return s;
}

thread_local bool inside_hook = false;

// Reads what is there; false once the pipe has ended.
bool drain(UniqueFd& fd, std::string* kept) {
    char buffer[4096];
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got > 0) {
        // Output past the cap is still read but dropped: a pipe left full would block the child,
        // and the wait would not end.
        if (kept && kept->size() < kMaxOutputBytes)
            kept->append(buffer, std::min(static_cast<std::size_t>(got), kMaxOutputBytes - kept->size()));
        return true;
    }
    // An interrupted or empty read says nothing about the end, so the pipe stays in the poll; a
    // read of 0 or another error ends it.
    return got < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

ModalWaitHook set_modal_wait_hook(ModalWaitHook hook) {
    HookSlot& s = slot();
    std::lock_guard lock(s.mutex);
    // After the swap the parameter holds the previous hook, which is what gets returned.
    std::swap(s.hook, hook);
    s.owner = std::this_thread::get_id();
    return hook;
}

void run_modal_wait_hook() {
    // A hook that itself waits on a modal child comes back here on the same thread.
    if (inside_hook) return;
    ModalWaitHook hook;
    {
        HookSlot& s = slot();
        std::lock_guard lock(s.mutex);
        if (!s.hook || s.owner != std::this_thread::get_id()) return;
        // The copy lets the hook run with the mutex free, so it may call set_modal_wait_hook
        // without deadlock.
        hook = s.hook;
    }
    inside_hook = true;
    hook();
    inside_hook = false;
}

std::optional<ModalChildOutput> run_modal_child(const SpawnOptions& options) {
    auto child = ChildProcess::spawn(options);
    if (!child) return std::nullopt;
    ModalChildOutput output;
    bool out_open = child->stdout_pipe().valid(), err_open = child->stderr_pipe().valid();
    while (out_open || err_open) {
        // poll ignores negative descriptors, so a pipe that has ended no longer wakes it.
        pollfd watch[2] = {{out_open ? child->stdout_pipe().get() : -1, POLLIN, 0},
                           {err_open ? child->stderr_pipe().get() : -1, POLLIN, 0}};
        if (::poll(watch, 2, kHookEveryMs) > 0) {
            // A closed writing end may report only POLLHUP; the read that follows then returns 0
            // and marks the pipe as ended.
            if (out_open && (watch[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) out_open = drain(child->stdout_pipe(), &output.stdout_text);
            if (err_open && (watch[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) err_open = drain(child->stderr_pipe(), nullptr);
        }
        run_modal_wait_hook();
    }
    // Its output has ended; the program itself ends a moment later.
    while (true) {
        if (auto status = child->try_wait()) {
            output.status = *status;
            return output;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        run_modal_wait_hook();
    }
}

}  // namespace qv::platform
