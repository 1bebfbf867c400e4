#include "app/startup/process_entry.h"

#include <cstdio>
#include <system_error>
#include <thread>
#include <utility>

#include "base/debug_text.h"
#include "i18n/translate.h"
#include "i18n/ui_language_file.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/temp_dir.h"

namespace qv::app {
namespace {

void print_error(const std::string& debug_form) {
    std::fprintf(stderr, "Error: %s\n", debug_form.c_str());
    std::fflush(stderr);
}

}  // namespace

bool selects_update_mode(const std::vector<std::string>& args) {
    return !args.empty() && args.front() == updater::kApplyUpdateOption;
}

int run_update_apply_mode(const std::vector<std::string>& args, const updater::ApplyUpdateSystem& system) {
    auto applied = updater::apply_update(args, system);
    if (applied) return 0;
    // The box speaks the language the user chose last time, when it can be found.
    if (auto path = i18n::ui_language_path()) i18n::set_current_ui_language(i18n::load_ui_language(*path));
    platform::show_message_box(platform::MessageLevel::Error,
                               i18n::translate_fill(i18n::chinese_selected(), kUpdateFailedText, {{"error", applied.error().display()}}));
    // Whoever started the apply step (a script, a package tool) learns that nothing was replaced.
    return 1;
}

int run_process_entry(const std::vector<std::string>& args, const ProcessEntryHooks& hooks) {
    if (selects_update_mode(args)) return run_update_apply_mode(args, hooks.update_system);

    auto lock = platform::acquire_instance_lock();
    if (!lock) {
        const auto& error = lock.error();
        if (error.kind == platform::InstanceLockError::Kind::AlreadyRunning) {
            platform::show_message_box(platform::MessageLevel::Information, kAlreadyRunningText);
            return 0;
        }
        platform::show_message_box(platform::MessageLevel::Error,
                                   std::string(kStartFailedHeading) + "\n\n" + error.display());
        print_error(error.debug());
        return 1;
    }

    // Made now rather than at the first capture: the half-written files of every save are listed
    // in it, so that should this run be killed a later one removes them (temporary_listing.h).
    // Without it the program still works; a killed save's leftover then stays beside its target.
    (void)platform::private_temp_dir();

    // What killed runs left (cache blocks, scripts, half-written saves) goes on a worker while the
    // window opens: only what an owner that has gone left, never this run's own. The worker starts
    // when the window system is up; the sweep is done before the process ends, in place when
    // no thread can be started or the window system never came up.
    std::jthread sweep;
    bool sweep_started = false;
    WindowOptions options;
    options.window_system_ready = [&sweep, &sweep_started] {
        if (std::exchange(sweep_started, true)) return;
        try {
            sweep = std::jthread([] { (void)platform::sweep_stale_private_dirs(); });
        } catch (const std::system_error&) {
            (void)platform::sweep_stale_private_dirs();
        }
    };

    // The lock is held until the window has closed, whatever the shell returns.
    Status<std::string> shell = ok_unit();
    if (hooks.run_window) shell = hooks.run_window(options);
    if (!sweep_started) (void)platform::sweep_stale_private_dirs();
    // The window's workers are joined: what they left in the private folder (cache blocks of a
    // save the end cut short, scripts) goes now rather than at some later start.
    platform::remove_private_temp_dir();
    if (!shell) {
        print_error(base::debug_text(shell.error()));
        return 1;
    }
    return 0;
}

}  // namespace qv::app