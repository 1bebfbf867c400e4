#pragma once
// Release versions: the grammar a manifest's version must follow and its order against the
// running program's version.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "updater/update_error.h"

namespace qv::updater {

// The running program's version, also sent as the User-Agent of every update request.
inline constexpr std::string_view kCurrentVersion = "1.0.1";
inline constexpr std::string_view kUserAgent = "Quellmar-Vorn/1.0.1";

// A pre-release identifier: a number that fits 64 bits, or ASCII-lower-cased text.
using PrereleaseIdentifier = std::variant<std::uint64_t, std::string>;

struct UpdateVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<PrereleaseIdentifier> prerelease;  // empty: a release

    bool operator==(const UpdateVersion&) const = default;
};

// One optional lower-case "v", then MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]; build metadata is
// dropped unchecked. Any other form is MalformedVersion.
base::Result<UpdateVersion, UpdateError> parse_version(std::string_view text);

// Numbers first; a release ranks above its pre-releases; identifiers pairwise, a number below text.
std::strong_ordering compare_versions(const UpdateVersion& a, const UpdateVersion& b);

// `text` against the running version: greater means `text` names a newer version.
base::Result<std::strong_ordering, UpdateError> is_newer_than_current(std::string_view text);

// True only when `text` parses and is newer than the running version.
bool announces_newer_version(std::string_view text);

}  // namespace qv::updater
