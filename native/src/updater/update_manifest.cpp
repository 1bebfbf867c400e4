/*
 * Turns a manifest body into an UpdateManifest or the error of the first rule it breaks.
 * field_values() brings both written forms to eight pointers in kKeys order, so parse_manifest()
 * has one path from there on. Types are checked before any text is copied out, and contents after
 * that. The manifest is returned only when every check has passed.
 */
#include "updater/update_manifest.h"

#include <array>

#include "base/json/strict_json.h"
#include "base/unicode_text.h"
#include "updater/update_url.h"
#include "updater/update_version.h"

namespace qv::updater {
namespace {

using Json = nlohmann::ordered_json;

UpdateError malformed_manifest() { return UpdateError::simple(UpdateErrorKind::ManifestMalformed); }

// The order is a contract: it gives the positions of the array form and the indices 0 to 7 used in
// parse_manifest(). Swapping two names would swap fields without a compile error.
constexpr std::array<std::string_view, 8> kKeys = {"channel",        "version",      "build_flavor", "release_date",
                                                   "min_os_version", "download_url", "sha256",       "release_notes"};
constexpr std::size_t kMaxFieldBytes = 64;
constexpr std::size_t kMaxNotes = 64;
constexpr std::size_t kMaxNoteBytes = 1024;

// The eight values in field order, from either written form.
std::optional<std::array<const Json*, 8>> field_values(const Json& document) {
    // The pointers refer into the document, so they are valid only while it lives unchanged.
    std::array<const Json*, 8> values{};
    if (document.is_array()) {
        if (document.size() != kKeys.size()) return std::nullopt;
        for (std::size_t i = 0; i < kKeys.size(); ++i) values[i] = &document[i];
        return values;
    }
    if (!document.is_object() || document.size() != kKeys.size()) return std::nullopt;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        auto found = document.find(std::string(kKeys[i]));
        if (found == document.end()) return std::nullopt;  // with eight unique keys: an unknown one
        values[i] = &*found;
    }
    return values;
}

// Decides which error a bad version gets: "1.2_3" fails here as ManifestMalformed, while "1.2"
// passes and is refused by parse_version() as MalformedVersion. Empty text passes too and meets
// the same refusal there.
bool version_characters(std::string_view text) {
    if (text.size() > kMaxFieldBytes) return false;
    for (char c : text) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                             c == '-' || c == '.';
        if (!allowed) return false;
    }
    return true;
}

bool sha256_text(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

}  // namespace

base::Result<UpdateManifest, UpdateError> parse_manifest(std::string_view body) {
    auto document = base::json::parse_strict(body);
    if (!document) return base::err(malformed_manifest());
    auto values = field_values(*document);
    if (!values) return base::err(malformed_manifest());
    // Stops one short of the end, because slot 7 holds the notes array and is checked separately.
    for (std::size_t i = 0; i + 1 < kKeys.size(); ++i)
        if (!(*values)[i]->is_string()) return base::err(malformed_manifest());
    const Json& notes = *(*values)[7];
    if (!notes.is_array()) return base::err(malformed_manifest());
    for (const Json& note : notes)
        if (!note.is_string()) return base::err(malformed_manifest());

    // get<std::string>() throws on a value of another type, so this may run only after the type
    // checks above.
    auto text = [&](std::size_t i) { return (*values)[i]->get<std::string>(); };
    // The channel is compared but not kept; UpdateManifest has no field for it.
    if (text(0) != "stable") return base::err(malformed_manifest());
    UpdateManifest manifest{text(1), text(2), text(3), text(4), text(5), text(6), {}};
    for (const Json& note : notes) manifest.release_notes.push_back(note.get<std::string>());

    if (!version_characters(manifest.version)) return base::err(malformed_manifest());
    // Trimming serves the blank test only; the flavor is stored with its spaces.
    if (manifest.build_flavor.size() > kMaxFieldBytes || base::trim_unicode_space(manifest.build_flavor).empty())
        return base::err(malformed_manifest());
    // Only the length is limited: the date is not parsed, and an empty one passes.
    if (manifest.release_date.size() > kMaxFieldBytes) return base::err(malformed_manifest());
    if (manifest.min_os_version != kManifestPlatform) return base::err(malformed_manifest());
    if (manifest.release_notes.size() > kMaxNotes) return base::err(malformed_manifest());
    // Lengths are in bytes, so a note of two-byte UTF-8 characters reaches the limit at 512 of
    // them.
    for (const auto& note : manifest.release_notes)
        if (note.empty() || note.size() > kMaxNoteBytes) return base::err(malformed_manifest());
    if (!sha256_text(manifest.sha256)) return base::err(malformed_manifest());
    // The parsed version is discarded and the manifest keeps the original text, including a
    // leading "v".
    if (auto version = parse_version(manifest.version); !version) return base::err(version.error());
    if (auto url = validate_update_url(manifest.download_url); !url) return base::err(url.error());
    // sha256_text() has admitted hexadecimal digits only, so shifting A to F gives the lower-case
    // form the struct promises: "AB09" becomes "ab09".
    for (char& c : manifest.sha256)
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    return manifest;
}

}  // namespace qv::updater
