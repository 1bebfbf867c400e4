#pragma once
// The updater's state in the window: the stage of the one job that may run, the status line, the
// last manifest and the verified download waiting for install permission. Nothing is saved.

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "updater/update_client.h"
#include "updater/update_events.h"
#include "updater/update_jobs.h"
#include "updater/update_stage.h"

namespace qv::app {

using updater::UpdateStage;

struct UpdaterState {
    UpdateStage stage = UpdateStage::Idle;
    std::string status;
    std::optional<updater::UpdateManifest> manifest;
    std::optional<updater::DownloadedUpdate> downloaded;
    std::optional<updater::DownloadProgress> progress;
    bool window_open = false;
    // "Allow install and restart" was pressed; the frame hands over (it can close the window).
    bool install_requested = false;
    // The running job's channel; replaced by each new job, so an older job's messages are dropped.
    std::optional<updater::UpdateReceiver> receiver;
    // Where downloads go (empty: the per-user folder).
    std::filesystem::path download_folder;
    // The package manager owns the running program: a found update comes through it and nothing
    // is downloaded or installed here. Unknown until the first check asks; a test may set it.
    std::optional<bool> package_managed;
    std::future<bool> package_probe;  // the question on its worker while the check runs
    // Asks the running download to stop when the program ends.
    std::shared_ptr<std::atomic<bool>> download_stop;
};

}  // namespace qv::app
