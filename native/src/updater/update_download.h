#pragma once
// The download of a checked manifest's program file: streamed to a partial file while its
// SHA-256 is computed, compared with the manifest's, then renamed to its versioned name. Any
// failure removes the partial file. Nothing is installed here.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "base/result.h"
#include "updater/update_client.h"
#include "updater/update_error.h"
#include "updater/update_events.h"
#include "updater/update_manifest.h"

namespace qv::updater {

inline constexpr std::uint64_t kMaxDownloadBytes = 536870912;  // 512 MiB
inline constexpr const char* kPartialFileName = "download.part";

// Where downloads go: a private per-user folder, never a shared temporary one, since the file
// is later started as a program. The download makes it the user's alone (mode 0700) or refuses
// it (a link, not a folder, another user's).
base::Result<std::filesystem::path, UpdateError> update_download_folder();

// "Quellmar-Vorn-<version>" with the platform's program suffix.
std::string downloaded_file_name(std::string_view version);

struct DownloadSettings {
    std::filesystem::path folder;
    UpdateClientOptions client = download_client_options();
    std::uint64_t max_bytes = kMaxDownloadBytes;
    // Set by the window when the program ends: the transfer stops at its next bytes.
    std::shared_ptr<const std::atomic<bool>> stop;
};

base::Result<DownloadedUpdate, UpdateError> download_update(const UpdateManifest& manifest, const DownloadSettings& settings,
                                                            const std::function<void(const DownloadProgress&)>& report);

// Removes the partial file of a download that the program's end cut short.
void remove_partial_download(const std::filesystem::path& folder);

}  // namespace qv::updater
