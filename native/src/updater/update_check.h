#pragma once
// The update check: fetches the stable manifest and checks it, installing nothing.

#include <string>
#include <string_view>

#include "base/result.h"
#include "updater/update_client.h"
#include "updater/update_error.h"
#include "updater/update_manifest.h"

namespace qv::updater {

inline constexpr const char* kManifestUrlVariable = "QUELLMAR_STABLE_UPDATE_MANIFEST_URL";
inline constexpr std::string_view kBuiltInManifestUrl = "https://updates.quellmar-vorn.example/updates/stable_manifest.json";

// The variable's value exactly as set (blanks kept, so that the URL rule refuses them), or the
// built-in URL when it is unset, not UTF-8 or blank.
std::string manifest_url_from(const std::optional<std::string>& variable);

// GET `url` (no redirects), then the size bounds and the manifest check.
base::Result<UpdateManifest, UpdateError> fetch_manifest(const std::string& url, const UpdateClientOptions& options);

// The manifest at the URL the environment names.
base::Result<UpdateManifest, UpdateError> fetch_stable_manifest(const UpdateClientOptions& options = manifest_client_options());

}  // namespace qv::updater
