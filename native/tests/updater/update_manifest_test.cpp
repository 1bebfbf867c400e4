// The manifest check: every field rule, both written forms, and the order in which errors win.
#include "updater/update_manifest.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

using namespace qv::updater;
using Json = nlohmann::ordered_json;

namespace {

const std::string kDigest(64, 'a');

Json good_manifest() {
    return Json{{"channel", "stable"},
                {"version", "1.0.2"},
                {"build_flavor", "release"},
                {"release_date", "2026-12-01"},
                {"min_os_version", std::string(kManifestPlatform)},
                {"download_url", "https://updates.example.com/qv-1.0.2"},
                {"sha256", kDigest},
                {"release_notes", Json::array({"Faster captures", "Fixes"})}};
}

std::string outcome(const std::string& body) {
    auto parsed = parse_manifest(body);
    return parsed ? "ok" : parsed.error().display();
}

}  // namespace

TEST(UpdateManifest, GoodManifestInBothForms) {
    auto parsed = parse_manifest("  \n" + good_manifest().dump() + " \n");
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed->version, "1.0.2");
    EXPECT_EQ(parsed->min_os_version, kManifestPlatform);
    EXPECT_EQ(parsed->release_notes, (std::vector<std::string>{"Faster captures", "Fixes"}));

    const Json source = good_manifest();
    Json array = Json::array();
    for (const auto& item : source.items()) array.push_back(item.value());
    auto from_array = parse_manifest(array.dump());
    ASSERT_TRUE(from_array.ok());
    EXPECT_EQ(*from_array, *parsed);

    // Keys in another order, an upper-case digest (kept lower-cased), no notes, an empty date,
    // and a version that is not newer: all still a valid manifest.
    Json reversed = Json::object();
    for (const auto& key : {"release_notes", "sha256", "download_url", "min_os_version", "release_date", "build_flavor",
                            "version", "channel"})
        reversed[key] = source[key];
    Json other = reversed;
    other["release_notes"] = Json::array();
    other["sha256"] = "ABCDEF" + std::string(58, '0');
    other["release_date"] = "";
    other["version"] = "1.0.1";
    auto relaxed = parse_manifest(other.dump());
    ASSERT_TRUE(relaxed.ok()) << other.dump();
    EXPECT_EQ(relaxed->sha256, "abcdef" + std::string(58, '0'));
    EXPECT_TRUE(relaxed->release_notes.empty());
}

TEST(UpdateManifest, RefusedManifests) {
    const std::string malformed = "The update manifest is malformed";
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"extra key", [](Json& m) { m["extra"] = 1; }, malformed},
        {"missing key", [](Json& m) { m.erase("release_date"); }, malformed},
        {"channel Stable", [](Json& m) { m["channel"] = "Stable"; }, malformed},
        {"channel beta", [](Json& m) { m["channel"] = "beta"; }, malformed},
        {"other platform", [](Json& m) { m["min_os_version"] = "macos-arm64"; }, malformed},
        {"63-digit sha256", [](Json& m) { m["sha256"] = std::string(63, 'a'); }, malformed},
        {"non-hex sha256", [](Json& m) { m["sha256"] = std::string(63, 'a') + "g"; }, malformed},
        {"65 notes", [](Json& m) { m["release_notes"] = Json(std::vector<std::string>(65, "note")); }, malformed},
        {"empty note", [](Json& m) { m["release_notes"] = Json::array({"ok", ""}); }, malformed},
        {"1025-byte note", [](Json& m) { m["release_notes"] = Json::array({std::string(1025, 'n')}); }, malformed},
        {"blank flavor", [](Json& m) { m["build_flavor"] = " \t "; }, malformed},
        {"65-byte flavor", [](Json& m) { m["build_flavor"] = std::string(65, 'f'); }, malformed},
        {"65-byte date", [](Json& m) { m["release_date"] = std::string(65, 'd'); }, malformed},
        {"version with blank", [](Json& m) { m["version"] = "1.0.2 "; }, malformed},
        {"version with underscore", [](Json& m) { m["version"] = "1.0.2_x"; }, malformed},
        {"65-byte version", [](Json& m) { m["version"] = "1.0.2-" + std::string(59, 'a'); }, malformed},
        {"number for text", [](Json& m) { m["release_date"] = 20261201; }, malformed},
        {"notes not a list", [](Json& m) { m["release_notes"] = "Fixes"; }, malformed},
        {"note not text", [](Json& m) { m["release_notes"] = Json::array({1}); }, malformed},
        {"version 1.0", [](Json& m) { m["version"] = "1.0"; }, "Malformed version"},
        {"http download", [](Json& m) { m["download_url"] = "http://updates.example.com/x"; }, "The update URL is unsafe or invalid"},
        // A bad field wins over a bad version, and a bad version over a bad URL.
        {"bad sha and version", [](Json& m) { m["sha256"] = "x"; m["version"] = "1.0"; }, malformed},
        {"bad version and url", [](Json& m) { m["version"] = "1.0"; m["download_url"] = "ftp://x/"; }, "Malformed version"},
    };
    for (const auto& c : cases) {
        Json manifest = good_manifest();
        c.change(manifest);
        EXPECT_EQ(outcome(manifest.dump()), c.expected) << c.name;
    }
    const std::string good = good_manifest().dump();
    const std::string texts[] = {
        good + " x",                                                           // trailing text
        "{\"channel\":\"stable\"," + good.substr(1),                           // duplicate key
        good.substr(0, good.size() - 1),                                       // cut short
        "[\"stable\"]",                                                        // short array
        "",                                                                    // nothing
        "\"stable\"",                                                          // not a record
    };
    for (const auto& text : texts) EXPECT_EQ(outcome(text), malformed) << text;
}
