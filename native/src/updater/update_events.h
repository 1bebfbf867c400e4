#pragma once
// The messages the check and download workers send to the UI thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "updater/update_manifest.h"

namespace qv::updater {

struct DownloadProgress {
    std::optional<std::uint64_t> total;  // when the response announced its exact size
    std::uint64_t downloaded = 0;
    bool finished = false;  // the whole body has been read

    bool operator==(const DownloadProgress&) const = default;
};

// A download whose SHA-256 matched the manifest's, ready for install permission.
struct DownloadedUpdate {
    std::string version;
    std::filesystem::path path;
};

// Exactly one of the two is set.
struct CheckFinished {
    std::optional<UpdateManifest> manifest;
    std::string error;  // the error's display text
};

struct DownloadFinished {
    std::optional<DownloadedUpdate> update;
    std::string error;
};

using UpdateEvent = std::variant<CheckFinished, DownloadProgress, DownloadFinished>;

inline constexpr std::size_t kCheckChannelCapacity = 1;
inline constexpr std::size_t kDownloadChannelCapacity = 16;

}  // namespace qv::updater
