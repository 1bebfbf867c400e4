#pragma once
// Process entry: chooses update-apply mode or the normal start, holds the per-user
// single-instance lock around the window, and turns failures into message boxes and the exit
// status.

#include <functional>
#include <string>
#include <vector>

#include "app/frame/frame_hook.h"
#include "base/result.h"
#include "updater/apply_update.h"

namespace qv::app {

// What the GUI shell is started with.
struct WindowOptions {
    std::string app_name = "Quellmar Vorn";
    std::string title = "Quellmar Vorn";
    float inner_width = 1440.0f;
    float inner_height = 900.0f;
    float min_inner_width = 980.0f;
    float min_inner_height = 640.0f;
    // Called by the shell around every frame, in this order; owned by the caller, which keeps
    // them alive until the shell returns. A user's run has none.
    std::vector<FrameHook*> frame_hooks;
    // Called once by the shell when the window system is up, before the window is made: where
    // the caller starts its own workers. Started earlier, a second thread slows the window
    // system's start, which reads its input-method tables a character at a time through stdio
    // and takes a lock for each character once the process has more than one thread.
    std::function<void()> window_system_ready;
};

// Opens the main window and returns when it has closed; the error is the shell's own text.
using WindowRunner = std::function<Status<std::string>(const WindowOptions&)>;

struct ProcessEntryHooks {
    // Empty: no window is opened (the lock is taken and released, nothing else happens).
    WindowRunner run_window;
    updater::ApplyUpdateSystem update_system = updater::ApplyUpdateSystem::real();
};

inline constexpr const char* kAlreadyRunningText = "Quellmar Vorn is already running for this user.";
inline constexpr const char* kStartFailedHeading = "Quellmar Vorn could not start.";
inline constexpr const char* kUpdateFailedText = "Quellmar Vorn cannot apply the update.\n\n{error}";

// True when the arguments (program path excluded) select update-apply mode: the first one is
// exactly "--quellmar-apply-update-to".
bool selects_update_mode(const std::vector<std::string>& args);

// Update-apply mode: runs the apply step and shows its error in a box. Exit status 0 when the
// update was applied, 1 on any refusal or failure.
int run_update_apply_mode(const std::vector<std::string>& args, const updater::ApplyUpdateSystem& system);

// The whole entry; returns the process exit status. On a lock or shell failure it writes
// "Error: " and the error's debug form to standard error and returns 1.
int run_process_entry(const std::vector<std::string>& args, const ProcessEntryHooks& hooks);

}  // namespace qv::app