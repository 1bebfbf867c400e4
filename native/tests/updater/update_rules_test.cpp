// Version grammar and order, and the URL and redirect rules.
#include <gtest/gtest.h>

#include "updater/update_url.h"
#include "updater/update_version.h"

using namespace qv::updater;

namespace {

const char* order_name(std::strong_ordering order) {
    return order == std::strong_ordering::less ? "less" : order == std::strong_ordering::equal ? "equal" : "greater";
}

}  // namespace

TEST(UpdateVersion, AgainstTheRunningVersion) {
    struct Case {
        const char* text;
        const char* expected;  // less, equal, greater or malformed
    };
    const Case cases[] = {
        {"v1.0.2", "greater"},       {"1.0.2", "greater"},        {"V1.0.2", "malformed"},
        {"1.0.1", "equal"},          {"1.0.1+build.7", "equal"},  {"1.0.1+", "equal"},
        {"1.0.1-rc.1", "less"},      {"1.0.0", "less"},           {"01.00.002", "greater"},
        {"1.0", "malformed"},        {"1.0.1.2", "malformed"},    {"1.0.1-", "malformed"},
        {"1.0.1-a..b", "malformed"}, {"1.0.1-a_b", "malformed"},  {"1..1", "malformed"},
        {".1.0", "malformed"},       {"1.0.", "malformed"},       {"", "malformed"},
        {"v", "malformed"},          {"vv1.0.2", "malformed"},    {"1.0.x", "malformed"},
        {"-1.0.1", "malformed"},     {"18446744073709551616.0.0", "malformed"},
        {"18446744073709551615.0.0", "greater"},
        {"2.0.0-alpha", "greater"},
    };
    for (const auto& c : cases) {
        auto order = is_newer_than_current(c.text);
        const std::string got = order ? order_name(*order) : order.error().display() == "Malformed version" ? "malformed" : "?";
        EXPECT_EQ(got, c.expected) << c.text;
    }
    EXPECT_TRUE(announces_newer_version("1.0.2"));
    EXPECT_FALSE(announces_newer_version("1.0.1"));
    EXPECT_FALSE(announces_newer_version("not a version"));
}

TEST(UpdateVersion, PrereleaseOrderAndIdentifierKinds) {
    const char* ascending[] = {"1.0.0-1",    "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",
                               "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",  "1.0.0"};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        auto a = parse_version(ascending[i]);
        auto b = parse_version(ascending[i + 1]);
        ASSERT_TRUE(a.ok() && b.ok()) << ascending[i];
        EXPECT_EQ(compare_versions(*a, *b), std::strong_ordering::less) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_EQ(compare_versions(*b, *a), std::strong_ordering::greater) << ascending[i + 1];
    }
    EXPECT_EQ(compare_versions(*parse_version("1.0.0-RC1"), *parse_version("1.0.0-rc1")), std::strong_ordering::equal);
    // Twenty digits overflow a core number but make a text identifier.
    auto big = parse_version("1.0.0-99999999999999999999");
    ASSERT_TRUE(big.ok());
    EXPECT_EQ(big->prerelease.at(0), PrereleaseIdentifier(std::string("99999999999999999999")));
    EXPECT_EQ(parse_version("1.0.0-007")->prerelease.at(0), PrereleaseIdentifier(std::uint64_t{7}));
}

TEST(UpdateUrl, WhatMayBeReached) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://updates.example.com/stable.json", true},
        {" https://updates.example.com/stable.json", false},
        {"https://updates.example.com/stable.json ", false},
        {"https://updates.example.com/sta\tble.json", false},
        {"https://updates.example.com/\xC2\x85", false},
        {"http://updates.example.com/stable.json", false},
        {"http://localhost/m.json", true},
        {"http://LocalHost:8080/m.json", true},
        {"http://127.0.0.1:9/m.json", true},
        {"http://[::1]:9/m.json", true},
        {"http://127.0.0.2/m.json", false},
        {"http://localhost.evil.example/m.json", false},
        {"https://user@updates.example.com/", false},
        {"https://user:secret@updates.example.com/", false},
        {"http://user@localhost/", false},
        {"ftp://updates.example.com/file", false},
        {"file:///etc/passwd", false},
        {"updates.example.com/stable.json", false},
        {"", false},
        {"https://", false},
    };
    for (const auto& c : cases) EXPECT_EQ(validate_update_url(c.url).ok(), c.allowed) << c.url;
    EXPECT_EQ(validate_update_url("http://example.com/").error().display(), "The update URL is unsafe or invalid");
    for (const char* host : {"localhost", "LOCALHOST", "127.0.0.1", "::1", "[::1]"}) EXPECT_TRUE(is_loopback_host(host)) << host;
    for (const char* host : {"127.0.0.2", "localhost.", "0.0.0.0", "[::2]", ""}) EXPECT_FALSE(is_loopback_host(host)) << host;
}

TEST(UpdateUrl, RedirectDecision) {
    const std::string next = "https://mirror.example.com/file";
    std::vector<std::string> earlier = {"https://a.example.com/"};
    EXPECT_TRUE(is_safe_update_url(next, earlier));
    earlier.push_back("https://b.example.com/");
    earlier.push_back("https://c.example.com/");
    EXPECT_TRUE(is_safe_update_url(next, earlier));  // the third redirect
    earlier.push_back("https://d.example.com/");
    EXPECT_FALSE(is_safe_update_url(next, earlier));  // a fourth is not followed
    EXPECT_FALSE(is_safe_update_url("http://mirror.example.com/file", {"https://a.example.com/"}));
    EXPECT_TRUE(is_safe_update_url("http://127.0.0.1:8/file", {"https://a.example.com/"}));
}
