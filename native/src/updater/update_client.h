#pragma once
// How the updater reaches its service: time-outs and, for a service with its own certificate
// authority, the bundle to trust.

#include <chrono>
#include <filesystem>
#include <optional>

namespace qv::updater {

struct UpdateClientOptions {
    std::chrono::milliseconds connect_timeout{8000};
    std::chrono::milliseconds total_timeout{15000};
    std::optional<std::filesystem::path> ca_file;
};

inline UpdateClientOptions manifest_client_options() { return {}; }
inline UpdateClientOptions download_client_options() { return {std::chrono::milliseconds(8000), std::chrono::milliseconds(120000), {}}; }

}  // namespace qv::updater
