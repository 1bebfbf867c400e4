// The manifest check against a local update service.
#include "updater/update_check.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/env_guard.h"
#include "support/test_files.h"
#include "testing/update_service.h"
#include "updater/update_jobs.h"

using namespace qv::updater;
using qv::testing::ServiceReply;
using qv::testing::UpdateService;
namespace fs = std::filesystem;

namespace {

std::string manifest_text(const std::string& version = "1.0.2") {
    return nlohmann::ordered_json{{"channel", "stable"},
                                  {"version", version},
                                  {"build_flavor", "release"},
                                  {"release_date", "2026-12-01"},
                                  {"min_os_version", std::string(kManifestPlatform)},
                                  {"download_url", "https://updates.example.com/qv"},
                                  {"sha256", std::string(64, 'b')},
                                  {"release_notes", {"Fixes"}}}
        .dump();
}

class ManifestCheck : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = UpdateService::start();
        ASSERT_TRUE(started.ok()) << started.error();
        service = std::move(*started);
    }

    std::string check(const std::string& path, UpdateClientOptions options = {}) {
        auto fetched = fetch_manifest(service->url(path), options);
        return fetched ? "ok " + fetched->version : fetched.error().display();
    }

    std::unique_ptr<UpdateService> service;
};

}  // namespace

TEST_F(ManifestCheck, GoodManifestAndTheRequestSent) {
    service->route("/m.json", ServiceReply{200, {}, manifest_text()});
    EXPECT_EQ(check("/m.json"), "ok 1.0.2");
    ASSERT_EQ(service->requests().size(), 1u);
    const std::string head = service->requests().front();
    EXPECT_NE(head.find("GET /m.json HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(head.find("Accept: application/json\r\n"), std::string::npos);
    EXPECT_NE(head.find("User-Agent: Quellmar-Vorn/1.0.1\r\n"), std::string::npos);
}

TEST_F(ManifestCheck, StatusesAndSizes) {
    service->route("/m.json", ServiceReply{200, {}, manifest_text()});
    const std::string padded = manifest_text() + std::string(kMaxManifestBytes - manifest_text().size(), ' ');
    struct Case {
        const char* name;
        ServiceReply reply;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"401", {401, {}, "no"}, "The update service refused access (HTTP 401)"},
        {"403", {403, {}, "no"}, "The update service refused access (HTTP 403)"},
        {"404", {404, {}, "gone"}, "The update service returned HTTP 404"},
        {"500", {500, {}, "broken"}, "The update service returned HTTP 500"},
        {"redirect not followed", {302, {{"Location", service->url("/m.json")}}, ""}, "The update service returned HTTP 302"},
        {"exactly the limit", {200, {}, padded}, "ok 1.0.2"},
        {"one byte over", {200, {}, padded + " "}, "The update manifest is too large"},
        {"one byte over, length unannounced", {200, {}, padded + " ", false}, "The update manifest is too large"},
        {"announced over the limit", {200, {}, "", true, kMaxManifestBytes + 1}, "The update manifest is too large"},
        {"malformed", {200, {}, "{\"channel\": \"stable\"}"}, "The update manifest is malformed"},
        {"not newer is still a manifest", {200, {}, manifest_text("1.0.1")}, "ok 1.0.1"},
    };
    for (const auto& c : cases) {
        service->route("/case", c.reply);
        EXPECT_EQ(check("/case"), c.expected) << c.name;
    }
}

TEST_F(ManifestCheck, UnreachableOrStallingService) {
    // Nothing listens on the port of a service that was stopped.
    const std::string gone = service->url("/m.json");
    service.reset();
    auto refused = fetch_manifest(gone, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, UpdateErrorKind::Connect);
    EXPECT_EQ(refused.error().display().rfind("Cannot connect to the update service: ", 0), 0u) << refused.error().display();

    SetUp();
    UpdateClientOptions quick;
    quick.total_timeout = std::chrono::milliseconds(600);
    ServiceReply stalls{200, {}, "{\"chan", true, 500};
    stalls.stall = std::chrono::milliseconds(5000);
    service->route("/stall", stalls);
    const auto began = std::chrono::steady_clock::now();
    auto stalled = fetch_manifest(service->url("/stall"), quick);
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(4));
    ASSERT_FALSE(stalled.ok());
    EXPECT_EQ(stalled.error().kind, UpdateErrorKind::TransferFailed) << stalled.error().display();
    EXPECT_EQ(stalled.error().display().rfind("The update transfer failed: ", 0), 0u) << stalled.error().display();
}

TEST_F(ManifestCheck, ManifestUrlFromTheEnvironment) {
    for (const std::optional<std::string>& unusable : {std::optional<std::string>(), std::optional<std::string>(" \t"),
                                                        std::optional<std::string>("\xff\xfe")})
        EXPECT_EQ(manifest_url_from(unusable), kBuiltInManifestUrl);
    EXPECT_EQ(manifest_url_from(" http://localhost/m.json"), " http://localhost/m.json");
    EXPECT_TRUE(kBuiltInManifestUrl.starts_with("https://"));
    EXPECT_TRUE(kBuiltInManifestUrl.ends_with("/updates/stable_manifest.json"));

    service->route("/m.json", ServiceReply{200, {}, manifest_text()});
    EnvGuard env;
    env.set(kManifestUrlVariable, "http://updates.example.com/m.json");
    EXPECT_EQ(fetch_stable_manifest().error().display(), "The update URL is unsafe or invalid");
    env.set(kManifestUrlVariable, " " + service->url("/m.json"));
    EXPECT_EQ(fetch_stable_manifest().error().display(), "The update URL is unsafe or invalid");
    EXPECT_TRUE(service->requests().empty());

    env.set(kManifestUrlVariable, service->url("/m.json"));
    auto [sender, receiver] = qv::platform::make_bounded_channel<UpdateEvent>(kCheckChannelCapacity);
    int repaints = 0;
    check_for_update_job(std::move(sender), [&] { ++repaints; });
    auto event = receiver.try_recv();
    ASSERT_TRUE(event.has_value());
    const auto& finished = std::get<CheckFinished>(*event);
    ASSERT_TRUE(finished.manifest.has_value()) << finished.error;
    EXPECT_EQ(finished.manifest->version, "1.0.2");
    EXPECT_EQ(repaints, 1);
}

TEST(ManifestCheckTls, TrustedThroughTheGivenBundleOnly) {
    const fs::path folder = qv::test::fresh_test_dir("update-check");
    auto certificate = qv::testing::make_test_certificate(folder);
    ASSERT_TRUE(certificate.ok()) << certificate.error();
    auto started = UpdateService::start(*certificate);
    ASSERT_TRUE(started.ok()) << started.error();
    auto& service = **started;
    service.route("/m.json", ServiceReply{200, {}, manifest_text()});
    ASSERT_TRUE(service.url("/").starts_with("https://localhost:"));

    UpdateClientOptions trusted;
    trusted.ca_file = certificate->certificate;
    auto fetched = fetch_manifest(service.url("/m.json"), trusted);
    ASSERT_TRUE(fetched.ok()) << fetched.error().display();
    EXPECT_EQ(fetched->version, "1.0.2");

    auto untrusted = fetch_manifest(service.url("/m.json"), {});
    ASSERT_FALSE(untrusted.ok());
    EXPECT_EQ(untrusted.error().kind, UpdateErrorKind::Connect) << untrusted.error().display();
}
