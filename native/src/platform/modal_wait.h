#pragma once
// While a native dialog, a message box or a long write holds the window thread, the program's
// work that cannot wait goes on: the wait calls the hook the window thread put in place every
// few milliseconds (a running capture takes its scans, which would otherwise overflow their
// buffer and be lost).
// Only the thread that put the hook in place runs it, and never from inside itself.

#include "platform/process.h"

#include <functional>
#include <optional>
#include <string>

namespace qv::platform {

using ModalWaitHook = std::function<void()>;

// Puts `hook` in place for the calling thread (empty: none) and returns the one it replaced.
ModalWaitHook set_modal_wait_hook(ModalWaitHook hook);

// Runs the hook when called on its thread and not already inside it.
void run_modal_wait_hook();

struct ModalChildOutput {
    ExitStatus status;
    std::string stdout_text;  // at most 64 KiB
};

// Runs a dialog program to its end, reading its output and running the hook meanwhile; nothing
// when it cannot be started.
std::optional<ModalChildOutput> run_modal_child(const SpawnOptions& options);

}  // namespace qv::platform
