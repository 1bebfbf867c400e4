#pragma once
// The stable channel's update manifest: eight required fields, as a JSON object (any order) or
// an array in field order, checked strictly before anything of it is used.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "updater/update_error.h"

namespace qv::updater {

// The platform a manifest must name in "min_os_version": the one this build runs on. (The
// Windows build names "windows-x86_64"; a Linux build reads its own platform's manifest.)
#ifdef _WIN32
inline constexpr std::string_view kManifestPlatform = "windows-x86_64";
#else
inline constexpr std::string_view kManifestPlatform = "linux-x86_64";
#endif

inline constexpr std::size_t kMaxManifestBytes = 65536;

struct UpdateManifest {
    std::string version;
    std::string build_flavor;
    std::string release_date;
    std::string min_os_version;
    std::string download_url;
    std::string sha256;  // 64 lower-case hexadecimal digits
    std::vector<std::string> release_notes;

    bool operator==(const UpdateManifest&) const = default;
};

// ManifestMalformed for any breach of shape or field rules, MalformedVersion for a version of
// allowed characters but wrong grammar, UnsafeUrl for a download URL the URL rule refuses.
base::Result<UpdateManifest, UpdateError> parse_manifest(std::string_view body);

}  // namespace qv::updater
