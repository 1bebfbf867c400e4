/*
 * Runs the update steps as free functions over the updater state held by MainApp. Check and
 * download each start a detached worker and leave the receiving end of a channel in that state;
 * poll_update_events takes one message per call and stores the manifest, the progress or the
 * downloaded file. Each start function requires the Idle stage, so jobs cannot overlap, and both
 * results and a lost worker pass through finish_job, which restores Idle. Install uses the stored
 * download, starts it as a separate process and closes the window.
 */
#include "app/updater/updater_operations.h"

#include <thread>

#include "app/frame/ui_waker.h"
#include "i18n/translate.h"
#include "platform/executable_path.h"
#include "platform/process.h"
#include "updater/apply_files.h"
#include "updater/apply_update.h"
#include "updater/update_version.h"

namespace qv::app {
namespace {

// Dropping the receiver and returning to Idle belong together: the first ends polling for this
// job, the second allows the next one to start.
void finish_job(MainApp& app, std::string status, LogLevel level) {
    app.updater.receiver.reset();
    app.updater.stage = UpdateStage::Idle;
    app.updater.status = status;
    app.services().log(level, std::move(status));
}

// On failure only the status and the log change; the manifest stays empty from start_update_check,
// and start_update_download then does nothing.
void apply_check_result(MainApp& app, updater::CheckFinished finished) {
    const bool chinese = app.chinese();
    if (!finished.manifest) {
        finish_job(app, i18n::translate_fill(chinese, "Update check failed: {error}", {{"error", finished.error}}), LogLevel::Error);
        return;
    }
    // The comparison and the status text need the version, so both come before the manifest is
    // moved into the state. The window opens only for a newer version.
    const bool newer = updater::announces_newer_version(finished.manifest->version);
    std::string status = newer ? i18n::translate_fill(chinese, "New version v{version} found.", {{"version", finished.manifest->version}})
                               : i18n::translate_fill(chinese, "{channel} is up to date.", {{"channel", update_channel_name(chinese)}});
    app.updater.window_open = newer;
    app.updater.manifest = std::move(finished.manifest);
    finish_job(app, std::move(status), LogLevel::Success);
}

// Only a successful result fills downloaded, the field that install_downloaded_update requires.
// The version is read for the text before the move.
void apply_download_result(MainApp& app, updater::DownloadFinished finished) {
    const bool chinese = app.chinese();
    if (!finished.update) {
        finish_job(app, i18n::translate_fill(chinese, "Update download failed: {error}", {{"error", finished.error}}), LogLevel::Error);
        return;
    }
    std::string status = i18n::translate_fill(chinese, "v{version} downloaded and SHA-256 verified.", {{"version", finished.update->version}});
    app.updater.downloaded = std::move(finished.update);
    finish_job(app, std::move(status), LogLevel::Success);
}

// Both files are validated before anything is started, so a failure up to that point leaves no
// process behind. The new process gets the path of the running program as the target to update.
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

std::string update_channel_name(bool chinese) { return std::string(i18n::translate(chinese, "Stable release")); }

void start_update_check(MainApp& app) {
    auto& u = app.updater;
    if (u.stage != UpdateStage::Idle) return;
    // Results of the previous check and download are dropped at once, so a download of an older
    // manifest cannot be installed while or after the new check runs.
    u.manifest.reset();
    u.progress.reset();
    u.downloaded.reset();
    u.window_open = false;
    u.status = i18n::translate_fill(app.chinese(), "Checking {channel}…", {{"channel", update_channel_name(app.chinese())}});
    u.stage = UpdateStage::Checking;
    auto [sender, receiver] = platform::make_bounded_channel<updater::UpdateEvent>(updater::kCheckChannelCapacity);
    // Replaces the channel of any earlier job, and with it any message that job left unread.
    u.receiver.emplace(std::move(receiver));
    // The sender moves into the thread, so the channel closes when the job ends, even if it sent
    // no result; poll_update_events relies on that to notice a lost job.
    std::thread(updater::check_for_update_job, std::move(sender), updater::Repaint(wake_ui), updater::manifest_client_options()).detach();
}

void start_update_download(MainApp& app) {
    auto& u = app.updater;
    if (u.stage != UpdateStage::Idle || !u.manifest) return;
    u.progress.reset();
    u.downloaded.reset();
    u.status = i18n::translate_fill(app.chinese(), "Downloading v{version} and verifying SHA-256…", {{"version", u.manifest->version}});
    u.stage = UpdateStage::Downloading;
    auto [sender, receiver] = platform::make_bounded_channel<updater::UpdateEvent>(updater::kDownloadChannelCapacity);
    u.receiver.emplace(std::move(receiver));
    updater::DownloadSettings settings;
    settings.folder = u.download_folder;
    // The thread works on its own copies of the manifest and settings, so the state may change or
    // go away while it runs.
    std::thread(updater::download_update_job, *u.manifest, std::move(sender), updater::Repaint(wake_ui), settings).detach();
}

void install_downloaded_update(MainApp& app, FrameContext& ctx) {
    auto& u = app.updater;
    if (u.stage != UpdateStage::Idle) return;
    const bool chinese = app.chinese();
    if (!u.downloaded) {
        u.status = i18n::translate(chinese, "The update file has not been downloaded and verified; it cannot be installed.");
        return;
    }
    // Set before the hand-over and left in place on success, so nothing else can start while the
    // window closes. A failure restores Idle and keeps the download for another try.
    u.stage = UpdateStage::StartingInstaller;
    u.status = i18n::translate(chinese, "Install permission given; starting the updater.");
    if (auto started = hand_over(*u.downloaded); !started) {
        u.stage = UpdateStage::Idle;
        u.status = i18n::translate_fill(chinese, "Update start failed: {error}", {{"error", started.error().display()}});
        app.services().log(LogLevel::Error, u.status);
        return;
    }
    u.status = i18n::translate(chinese, "The updater started; the program will reopen.");
    ctx.close_window();
}

void poll_update_events(MainApp& app) {
    auto& u = app.updater;
    if (!u.receiver) return;
    // One message per call: empty means that the job has nothing new yet, and disconnected that it
    // ended without a final result. The message is held in this local, so the handlers below may
    // reset the receiver while using it.
    auto received = u.receiver->try_recv();
    if (received.empty()) return;
    if (received.disconnected()) {
        finish_job(app, std::string(i18n::translate(app.chinese(), "The update task stopped unexpectedly.")), LogLevel::Error);
        return;
    }
    const bool chinese = app.chinese();
    std::visit(
        [&](auto&& event) {
            using Event = std::decay_t<decltype(event)>;
            if constexpr (std::is_same_v<Event, updater::CheckFinished>) {
                apply_check_result(app, std::move(event));
            } else if constexpr (std::is_same_v<Event, updater::DownloadFinished>) {
                apply_download_result(app, std::move(event));
            } else {
                // Progress is the one event that keeps the job open. Once the transfer is finished
                // the stage shows Verifying until DownloadFinished arrives.
                u.stage = event.finished ? UpdateStage::Verifying : UpdateStage::Downloading;
                u.status = i18n::translate(chinese, event.finished ? "Download complete; verifying SHA-256…"
                                                                   : "Downloading the update file…");
                u.progress = event;
            }
        },
        std::move(*received.value));
}

}  // namespace qv::app
