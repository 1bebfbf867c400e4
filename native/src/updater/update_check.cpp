/*
 * Chooses the manifest URL, downloads the manifest into memory under a size limit and parses it.
 * The head callback turns away failed statuses and announced sizes over the limit, and the body
 * callback bounds what really arrives. The response's status and too_large are turned into an
 * UpdateError once http_get returns.
 */
#include "updater/update_check.h"

#include "base/unicode_text.h"
#include "base/utf8.h"
#include "platform/environment_variable.h"
#include "platform/http_get.h"
#include "updater/update_url.h"
#include "updater/update_version.h"

namespace qv::updater {

std::string manifest_url_from(const std::optional<std::string>& variable) {
    if (!variable || !base::is_valid_utf8(*variable) || base::trim_unicode_space(*variable).empty())
        return std::string(kBuiltInManifestUrl);
    return *variable;
}

base::Result<UpdateManifest, UpdateError> fetch_manifest(const std::string& url, const UpdateClientOptions& options) {
    if (auto valid = validate_update_url(url); !valid) return base::err(valid.error());

    bool too_large = false;
    std::string body;
    body.reserve(8 * 1024);
    platform::HttpGetRequest request;
    request.url = url;
    request.headers = {"Accept: application/json", "User-Agent: " + std::string(kUserAgent)};
    request.connect_timeout = options.connect_timeout;
    request.total_timeout = options.total_timeout;
    request.ca_file = options.ca_file;
    // Because no redirect is followed, the URL validated above is the only one requested.
    request.follow_redirect = [](const std::string&, const std::vector<std::string>&) { return false; };
    request.on_head = [&](const platform::HttpHead& head) {
        if (head.status < 200 || head.status > 299) return false;
        // A missing length passes here and is bounded by on_body instead.
        too_large = head.content_length && *head.content_length > kMaxManifestBytes;
        return !too_large;
    };
    request.on_body = [&](std::span<const char> bytes) {
        // Keep at most one byte past the limit: enough to know it was passed.
        const std::size_t room = kMaxManifestBytes + 1 - body.size();
        // With a limit of 100, 90 bytes held and 50 arriving, room is 11 and the body ends at 101,
        // which sets too_large. The body never grows past the limit plus one, so the unsigned
        // subtraction cannot wrap.
        body.append(bytes.data(), std::min(room, bytes.size()));
        too_large = body.size() > kMaxManifestBytes;
        return !too_large;
    };

    auto response = platform::http_get(request);
    if (!response) {
        // A received head means the service was reached, so the transfer failed, not the
        // connection.
        if (response.error().head_received)
            return base::err(UpdateError::with_text(UpdateErrorKind::TransferFailed, response.error().text));
        return base::err(UpdateError::with_text(UpdateErrorKind::Connect, response.error().text));
    }
    const long status = response->head.status;
    if (status == 401 || status == 403)
        return base::err(UpdateError::with_status(UpdateErrorKind::AccessRefused, static_cast<std::uint16_t>(status)));
    if (status < 200 || status > 299)
        return base::err(UpdateError::with_status(UpdateErrorKind::HttpStatus, static_cast<std::uint16_t>(status)));
    // Checked before parsing, since a body over the limit has been cut.
    if (too_large) return base::err(UpdateError::simple(UpdateErrorKind::ManifestTooLarge));
    return parse_manifest(body);
}

base::Result<UpdateManifest, UpdateError> fetch_stable_manifest(const UpdateClientOptions& options) {
    return fetch_manifest(manifest_url_from(platform::environment_variable(kManifestUrlVariable)), options);
}

}  // namespace qv::updater
