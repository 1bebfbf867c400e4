/*
 * Runs the manifest check or the download to its end on the calling thread and turns the outcome
 * into a channel message, holding either the value or the error's display text. The repaint
 * request comes after the send, so the message is already queued when the UI wakes.
 */
#include "updater/update_jobs.h"

#include "updater/progress_reporter.h"
#include "updater/update_check.h"

namespace qv::updater {

void check_for_update_job(UpdateSender sender, Repaint repaint, UpdateClientOptions options) {
    auto manifest = fetch_stable_manifest(options);
    CheckFinished finished;
    if (manifest) finished.manifest = std::move(*manifest);
    else finished.error = manifest.error().display();
    // An empty Repaint is allowed and must be tested, since calling an empty std::function throws.
    if (sender.send(UpdateEvent(std::move(finished))) && repaint) repaint();
}

void download_update_job(UpdateManifest manifest, UpdateSender sender, Repaint repaint, DownloadSettings settings) {
    // The bool returned tells the reporter whether this progress message was delivered; without
    // wait, a message that cannot be queued at once is dropped.
    ProgressReporter reporter(
        [&](const DownloadProgress& progress, bool wait) {
            if (wait) return sender.send(UpdateEvent(progress));
            return sender.try_send(UpdateEvent(progress)) == platform::TrySend::Sent;
        },
        repaint);
    auto report = [&](const DownloadProgress& progress) { reporter.report(progress); };

    // A starting value only: the folder error or the download's result replaces it. It stands just
    // when the folder lookup succeeds with an empty path.
    base::Result<DownloadedUpdate, UpdateError> result = base::err(UpdateError::simple(UpdateErrorKind::WriteFailed));
    if (settings.folder.empty()) {
        auto folder = update_download_folder();
        if (!folder) result = base::err(folder.error());
        else settings.folder = *folder;
    }
    if (!settings.folder.empty()) result = download_update(manifest, settings, report);

    DownloadFinished finished;
    if (result) finished.update = std::move(*result);
    else finished.error = result.error().display();
    sender.send(UpdateEvent(std::move(finished)));
    if (repaint) repaint();
}

}  // namespace qv::updater
