#pragma once
// The thread bodies of the check and the download: each reports through the update channel and
// asks the UI to repaint after each message. A receiver that is gone is not an error.

#include <functional>

#include "platform/channel.h"
#include "updater/update_client.h"
#include "updater/update_download.h"
#include "updater/update_events.h"

namespace qv::updater {

using UpdateSender = platform::Sender<UpdateEvent>;
using UpdateReceiver = platform::Receiver<UpdateEvent>;
using Repaint = std::function<void()>;

// Sends one CheckFinished.
void check_for_update_job(UpdateSender sender, Repaint repaint, UpdateClientOptions options = manifest_client_options());

// Sends progress (thinned) and one DownloadFinished. An empty folder means the per-user one.
void download_update_job(UpdateManifest manifest, UpdateSender sender, Repaint repaint, DownloadSettings settings);

}  // namespace qv::updater
