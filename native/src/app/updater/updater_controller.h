#pragma once
// The updater in the window: starts the check or the download on a worker, takes their messages
// in the frame, and hands a verified download over to the apply step once install is allowed.

#include "app/controller.h"
#include "app/shared_services.h"
#include "app/updater/updater_state.h"

#include <string>

namespace qv::app {

class UpdaterController final : public Controller {
public:
    // initial: the state to start from (a test's job in flight or download); normally empty.
    explicit UpdaterController(SharedServices& services, UpdaterState initial = {});

    // The frame's updater phase: at most one message per frame, then an allowed install.
    void poll(FrameContext& ctx) override;
    // A download still running stops, and its partial file goes with the program.
    void on_exit() override;
    void poll_events();

    const UpdaterState& state() const { return state_; }
    // Starts over from the given state, as the constructor does (the window tests' manifest or
    // download).
    void replace_state(UpdaterState state) { state_ = std::move(state); }

    // Only while Idle: clears the last result and starts the check.
    void start_check();
    // Only while Idle and with a manifest: starts the download of its file.
    void start_download();
    // Starts the verified download in apply mode for the running program and closes the window.
    void install_downloaded(FrameContext& ctx);
    // "Allow install and restart": the next frame hands over (it can close the window).
    void request_install() { state_.install_requested = true; }
    void set_window_open(bool open) { state_.window_open = open; }
    // Where downloads go (empty: the per-user folder).
    void set_download_folder(std::filesystem::path folder) { state_.download_folder = std::move(folder); }
    // The running program is the package manager's: no download or install is offered.
    bool package_managed() const { return state_.package_managed.value_or(false); }

private:
    void finish_job(std::string status, LogLevel level);
    void apply_check_result(updater::CheckFinished finished);
    void apply_download_result(updater::DownloadFinished finished);
    void ask_package_manager();
    void settle_package_manager();
    bool refuse_for_package_manager();

    SharedServices& services_;
    UpdaterState state_;
};

// "Stable release"-style check result texts and the progress bar's text, for the panels.
std::string update_channel_name(bool chinese);

}  // namespace qv::app
