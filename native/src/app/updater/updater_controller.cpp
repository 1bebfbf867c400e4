/*
 * Drives a self-update from the window's frames: a detached worker checks or downloads, and the
 * frame reads its reports from a bounded channel. The stage is the gate, since a check, download
 * or install starts only from Idle and finish_job returns there. A successful check stores the
 * manifest a download needs, and a successful download stores the file an install needs; starting
 * a check drops both. Package ownership is asked beside the check and settled when it succeeds,
 * and a program owned by the package manager refuses download and install.
 */
#include "app/updater/updater_controller.h"

#include <future>
#include <thread>

#include "app/frame/frame_context.h"
#include "app/frame/ui_waker.h"
#include "i18n/translate.h"
#include "platform/executable_path.h"
#include "platform/process.h"
#include "updater/apply_files.h"
#include "updater/apply_update.h"
#include "updater/package_ownership.h"
#include "updater/update_version.h"

namespace qv::app {
namespace {

// Stops at the first failure: the downloaded file is validated, then the running program's path is
// found and validated as the target, and only then is the download started. It receives that path
// as an argument, so it knows which program to replace.
Status<updater::UpdateError> hand_over(const updater::DownloadedUpdate& download) {
    if (auto valid = updater::validate_program_file(download.path); !valid) return valid;
    auto own = platform::current_executable_path();
    if (!own) return err(updater::UpdateError::with_io(updater::UpdateErrorKind::WriteFailed, own.error()));
    if (auto valid = updater::validate_update_target(*own); !valid) return valid;
    if (auto started = platform::start_detached(download.path, {updater::kApplyUpdateOption, own->string()}); !started)
        return err(updater::UpdateError::with_io(updater::UpdateErrorKind::StartFailed, started.error()));
    return ok_unit();
}

}  // namespace

UpdaterController::UpdaterController(SharedServices& services, UpdaterState initial)
    : services_(services), state_(std::move(initial)) {}

// Common end of a check or download, good or bad. Dropping the receiver makes poll_events return
// early, so the worker closing its channel after its last message is not reported as an unexpected
// stop.
void UpdaterController::finish_job(std::string status, LogLevel level) {
    state_.receiver.reset();
    state_.stage = UpdateStage::Idle;
    // Copied, not moved, because the log call below takes the same text.
    state_.status = status;
    services_.log(level, std::move(status));
}

// A failed check leaves the manifest empty, as start_check made it, so no download can follow from
// it.
void UpdaterController::apply_check_result(updater::CheckFinished finished) {
    const bool chinese = services_.chinese();
    if (!finished.manifest) {
        finish_job(i18n::translate_fill(chinese, "Update check failed: {error}", {{"error", finished.error}}), LogLevel::Error);
        return;
    }
    const bool newer = updater::announces_newer_version(finished.manifest->version);
    std::string status = newer ? i18n::translate_fill(chinese, "New version v{version} found.", {{"version", finished.manifest->version}})
                               : i18n::translate_fill(chinese, "{channel} is up to date.", {{"channel", update_channel_name(chinese)}});
    // Must come before package_managed(), which reads an unsettled answer as false and would leave
    // out the notice.
    settle_package_manager();
    if (newer && package_managed()) status += " " + std::string(i18n::translate(chinese, updater::kPackageManagedText));
    state_.window_open = newer;
    // Moved only after the version has been compared and put into the status text.
    state_.manifest = std::move(finished.manifest);
    finish_job(std::move(status), LogLevel::Success);
}

void UpdaterController::apply_download_result(updater::DownloadFinished finished) {
    const bool chinese = services_.chinese();
    if (!finished.update) {
        finish_job(i18n::translate_fill(chinese, "Update download failed: {error}", {{"error", finished.error}}), LogLevel::Error);
        return;
    }
    std::string status = i18n::translate_fill(chinese, "v{version} downloaded and SHA-256 verified.", {{"version", finished.update->version}});
    state_.downloaded = std::move(finished.update);
    finish_job(std::move(status), LogLevel::Success);
}

std::string update_channel_name(bool chinese) { return std::string(i18n::translate(chinese, "Stable release")); }

// The package database can take a second to answer, so it is asked beside the check's own
// request, once per run.
void UpdaterController::ask_package_manager() {
    // Skips the question when the answer is known or still on its way. After a failed check the
    // probe stays valid, so the next check reuses it.
    if (state_.package_managed || state_.package_probe.valid()) return;
    state_.package_probe = std::async(std::launch::async, [] {
        auto own = platform::current_executable_path();
        // An unknown executable path counts as not package managed.
        return own && updater::owned_by_package_manager(*own);
    });
}

// get() waits for the probe if it is still running and leaves the future invalid, so the valid()
// test keeps a second call from reading it again.
void UpdaterController::settle_package_manager() {
    if (!state_.package_managed && state_.package_probe.valid()) state_.package_managed = state_.package_probe.get();
}

// Returns true when the caller must stop, having already put the reason in the status line.
bool UpdaterController::refuse_for_package_manager() {
    if (!package_managed()) return false;
    state_.status = i18n::translate(services_.chinese(), updater::kPackageManagedText);
    return true;
}

void UpdaterController::start_check() {
    auto& u = state_;
    if (u.stage != UpdateStage::Idle) return;
    u.manifest.reset();
    u.progress.reset();
    u.downloaded.reset();
    u.window_open = false;
    u.status = i18n::translate_fill(services_.chinese(), "Checking {channel}…", {{"channel", update_channel_name(services_.chinese())}});
    u.stage = UpdateStage::Checking;
    // Started before the check's thread, so that the two waits overlap and settle_package_manager
    // has less left to wait for.
    ask_package_manager();
    auto [sender, receiver] = platform::make_bounded_channel<updater::UpdateEvent>(updater::kCheckChannelCapacity);
    u.receiver.emplace(std::move(receiver));
    // The detached thread owns the sender and shares no state with the controller; results come
    // back through the channel, and the repaint callback wakes the window to read them.
    std::thread(updater::check_for_update_job, std::move(sender), updater::Repaint(wake_ui), updater::manifest_client_options()).detach();
}

void UpdaterController::start_download() {
    auto& u = state_;
    if (u.stage != UpdateStage::Idle || !u.manifest) return;
    if (refuse_for_package_manager()) return;
    u.progress.reset();
    u.downloaded.reset();
    u.status = i18n::translate_fill(services_.chinese(), "Downloading v{version} and verifying SHA-256…", {{"version", u.manifest->version}});
    u.stage = UpdateStage::Downloading;
    auto [sender, receiver] = platform::make_bounded_channel<updater::UpdateEvent>(updater::kDownloadChannelCapacity);
    u.receiver.emplace(std::move(receiver));
    updater::DownloadSettings settings;
    settings.folder = u.download_folder;
    // A new flag for each download, so a stop requested for an earlier one cannot end this one.
    // Shared ownership lets the flag outlive the controller while the worker still reads it.
    u.download_stop = std::make_shared<std::atomic<bool>>(false);
    settings.stop = u.download_stop;
    // std::thread copies the manifest and the settings, so later changes to the state do not reach
    // the running download.
    std::thread(updater::download_update_job, *u.manifest, std::move(sender), updater::Repaint(wake_ui), settings).detach();
}

void UpdaterController::install_downloaded(FrameContext& ctx) {
    auto& u = state_;
    if (u.stage != UpdateStage::Idle) return;
    if (refuse_for_package_manager()) return;
    const bool chinese = services_.chinese();
    if (!u.downloaded) {
        u.status = i18n::translate(chinese, "The update file has not been downloaded and verified; it cannot be installed.");
        return;
    }
    // On success the stage stays here, which blocks any further check, download or install while
    // the window closes. On failure it returns to Idle and the download is kept, so install can be
    // tried again.
    u.stage = UpdateStage::StartingInstaller;
    u.status = i18n::translate(chinese, "Install permission given; starting the updater.");
    if (auto started = hand_over(*u.downloaded); !started) {
        u.stage = UpdateStage::Idle;
        u.status = i18n::translate_fill(chinese, "Update start failed: {error}", {{"error", started.error().display()}});
        services_.log(LogLevel::Error, u.status);
        return;
    }
    u.status = i18n::translate(chinese, "The updater started; the program will reopen.");
    ctx.close_window();
}

void UpdaterController::on_exit() {
    if (state_.stage != UpdateStage::Downloading) return;
    // The flag is null if the controller was given a state already in Downloading.
    if (state_.download_stop) state_.download_stop->store(true);
    // The detached transfer may not get to its own clean-up before the process is gone.
    std::filesystem::path folder = state_.download_folder;
    // An empty folder stands for the per-user one, as it does for the download. If that cannot be
    // found either, the path stays empty and nothing is removed.
    if (folder.empty()) {
        if (auto per_user = updater::update_download_folder()) folder = *per_user;
    }
    if (!folder.empty()) updater::remove_partial_download(folder);
}

void UpdaterController::poll(FrameContext& ctx) {
    // Events go first, so a download that finishes in this frame can be installed in the same
    // frame.
    poll_events();
    if (state_.install_requested) {
        // Cleared before the attempt, so one press gives one attempt: a refused or failed install
        // is not repeated on the next frame.
        state_.install_requested = false;
        install_downloaded(ctx);
    }
}

void UpdaterController::poll_events() {
    auto& u = state_;
    if (!u.receiver) return;
    auto received = u.receiver->try_recv();
    if (received.empty()) return;
    // The channel closed before a final result arrived, since a final result would have dropped
    // the receiver. Without this the stage would never leave Checking or Downloading.
    if (received.disconnected()) {
        finish_job(std::string(i18n::translate(services_.chinese(), "The update task stopped unexpectedly.")), LogLevel::Error);
        return;
    }
    const bool chinese = services_.chinese();
    std::visit(
        [&](auto&& event) {
            using Event = std::decay_t<decltype(event)>;
            if constexpr (std::is_same_v<Event, updater::CheckFinished>) {
                apply_check_result(std::move(event));
            } else if constexpr (std::is_same_v<Event, updater::DownloadFinished>) {
                apply_download_result(std::move(event));
            } else {
                // What remains is download progress. The finished flag here means that the
                // transfer is complete, not the job: the stage moves to Verifying and the receiver
                // stays for DownloadFinished.
                u.stage = event.finished ? UpdateStage::Verifying : UpdateStage::Downloading;
                u.status = i18n::translate(chinese, event.finished ? "Download complete; verifying SHA-256…"
                                                                   : "Downloading the update file…");
                u.progress = event;
            }
        },
        std::move(*received.value));
}

}  // namespace qv::app
