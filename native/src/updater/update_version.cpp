/*
 * Parses version text and orders versions for the question whether a manifest announces something
 * newer. parse_version() cuts the text into three numbers and a list of pre-release identifiers,
 * and compare_versions() works on that form alone, so a leading "v" and build metadata never
 * affect the order. The running version goes through the same parser.
 */
#include "updater/update_version.h"

#include <algorithm>
#include <optional>

#include "base/ascii_text.h"
#include "base/decimal.h"

namespace qv::updater {
namespace {

UpdateError malformed_version() { return UpdateError::simple(UpdateErrorKind::MalformedVersion); }

// Empty pieces are kept: "1..2" gives "1", "" and "2", and empty text gives one empty piece. The
// views point into the caller's text.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    while (true) {
        const auto at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

std::optional<PrereleaseIdentifier> parse_identifier(std::string_view text) {
    if (text.empty()) return std::nullopt;
    bool digits_only = true;
    for (char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !base::is_ascii_digit(c) && c != '-') return std::nullopt;
        digits_only = digits_only && base::is_ascii_digit(c);
    }
    // Digits that digits_value() cannot turn into a number are not an error; they fall through and
    // are kept as text.
    if (digits_only) {
        if (auto number = base::digits_value(text)) return PrereleaseIdentifier(*number);
    }
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return PrereleaseIdentifier(std::move(lowered));
}

std::strong_ordering compare_identifiers(const PrereleaseIdentifier& a, const PrereleaseIdentifier& b) {
    // The index is 0 for a number and 1 for text, so comparing indices gives the rank of the two
    // kinds. Past this line both sides hold the same type, which the std::get calls rely on.
    if (a.index() != b.index()) return a.index() <=> b.index();  // a number ranks below text
    if (const auto* number = std::get_if<std::uint64_t>(&a)) return *number <=> std::get<std::uint64_t>(b);
    return std::get<std::string>(a).compare(std::get<std::string>(b)) <=> 0;
}

}  // namespace

// "v1.2.0-RC.1+b5" loses the "v" and "+b5", then splits into core "1.2.0" and pre-release "RC.1",
// which becomes the text "rc" and the number 1.
base::Result<UpdateVersion, UpdateError> parse_version(std::string_view text) {
    if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
    // Build metadata must go before the dash is searched: in "1.2.0+a-b" the dash would otherwise
    // start a pre-release.
    text = text.substr(0, text.find('+'));
    std::string_view core = text;
    std::optional<std::string_view> prerelease;
    // Only the first dash separates; later ones stay in the identifier, so "1.0.0-a-b" has the
    // single identifier "a-b".
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        core = text.substr(0, dash);
        prerelease = text.substr(dash + 1);
        if (prerelease->empty()) return base::err(malformed_version());
    }
    const auto pieces = split(core, '.');
    if (pieces.size() != 3) return base::err(malformed_version());
    UpdateVersion version;
    std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
    for (std::size_t i = 0; i < 3; ++i) {
        auto number = base::digits_value(pieces[i]);
        if (!number) return base::err(malformed_version());
        *numbers[i] = *number;
    }
    if (prerelease) {
        for (auto piece : split(*prerelease, '.')) {
            auto identifier = parse_identifier(piece);
            if (!identifier) return base::err(malformed_version());
            version.prerelease.push_back(std::move(*identifier));
        }
    }
    return version;
}

std::strong_ordering compare_versions(const UpdateVersion& a, const UpdateVersion& b) {
    if (auto order = a.major <=> b.major; order != 0) return order;
    if (auto order = a.minor <=> b.minor; order != 0) return order;
    if (auto order = a.patch <=> b.patch; order != 0) return order;
    // Exactly one side is a release here, and it wins: 1.0.0 ranks above 1.0.0-rc.1.
    if (a.prerelease.empty() != b.prerelease.empty())
        return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    const std::size_t shared = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < shared; ++i)
        if (auto order = compare_identifiers(a.prerelease[i], b.prerelease[i]); order != 0) return order;
    // When the shared identifiers are equal the longer list wins, so 1.0.0-rc.1 ranks below
    // 1.0.0-rc.1.1.
    return a.prerelease.size() <=> b.prerelease.size();
}

// Returns the full order, not a yes or no: against 1.0.1, "1.0.2" is greater, "1.0.1-rc.1" less
// and "1.0.1+b2" equal.
base::Result<std::strong_ordering, UpdateError> is_newer_than_current(std::string_view text) {
    auto candidate = parse_version(text);
    if (!candidate) return base::err(candidate.error());
    // Parsed once, on the first call that gets this far. value() depends on kCurrentVersion
    // following the grammar, so keep that in mind when changing the constant.
    static const UpdateVersion current = parse_version(kCurrentVersion).value();
    return compare_versions(*candidate, current);
}

bool announces_newer_version(std::string_view text) {
    auto order = is_newer_than_current(text);
    return order && *order == std::strong_ordering::greater;
}

}  // namespace qv::updater
