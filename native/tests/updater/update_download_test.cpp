// The download against a local update service: redirects, verification, bounds, time-outs, and
// the partial file never left behind.
#include "updater/update_download.h"

#include <gtest/gtest.h>

#include "base/sha256.h"
#include "support/test_files.h"
#include "testing/update_service.h"
#include "updater/progress_reporter.h"
#include "updater/update_jobs.h"

using namespace qv::updater;
using qv::testing::ServiceReply;
using qv::testing::UpdateService;
namespace fs = std::filesystem;

namespace {

const std::string kProgram = "#!/bin/sh\necho new\n";

class Download : public ::testing::Test {
protected:
    void SetUp() override {
        // Not made yet: the download makes it.
        folder = qv::test::fresh_test_dir("update-download") / "updates";
        auto started = UpdateService::start();
        ASSERT_TRUE(started.ok()) << started.error();
        service = std::move(*started);
        service->route("/qv", ServiceReply{200, {}, kProgram});
        manifest.version = "1.0.2";
        manifest.download_url = service->url("/qv");
        manifest.sha256 = qv::base::sha256_hex(kProgram);
        settings.folder = folder;
    }

    std::string run() {
        progress.clear();
        auto result = download_update(manifest, settings, [&](const DownloadProgress& p) { progress.push_back(p); });
        if (!result) return result.error().display();
        EXPECT_EQ(result->version, manifest.version);
        EXPECT_EQ(result->path, folder / downloaded_file_name(manifest.version));
        return "ok";
    }

    // Whatever happened, no partial file stays behind.
    void TearDown() override { EXPECT_FALSE(fs::exists(folder / kPartialFileName)); }

    fs::path folder;
    std::unique_ptr<UpdateService> service;
    UpdateManifest manifest;
    DownloadSettings settings;
    std::vector<DownloadProgress> progress;
};

}  // namespace

TEST_F(Download, VerifiedFileReplacesAnEarlierOne) {
    fs::create_directories(folder);
    qv::test::write_file(folder / downloaded_file_name("1.0.2"), "an earlier download");
    ASSERT_EQ(run(), "ok");
    const fs::path saved = folder / downloaded_file_name("1.0.2");
    EXPECT_EQ(qv::test::read_file(saved), kProgram);
    EXPECT_NE(fs::status(saved).permissions() & fs::perms::owner_exec, fs::perms::none);
    const auto total = std::optional<std::uint64_t>(kProgram.size());
    EXPECT_EQ(progress.front(), (DownloadProgress{total, 0, false}));
    EXPECT_EQ(progress.back(), (DownloadProgress{total, kProgram.size(), true}));
    EXPECT_NE(service->requests().front().find("User-Agent: Quellmar-Vorn/1.0.1\r\n"), std::string::npos);
    EXPECT_EQ(service->requests().front().find("Accept:"), std::string::npos);
}

TEST_F(Download, RedirectsUpToThree) {
    // /r3 -> /r2 -> /r1 -> /qv is three redirects; /r4 adds a fourth.
    for (int hop = 1; hop <= 4; ++hop) {
        const std::string to = hop == 1 ? "/qv" : "/r" + std::to_string(hop - 1);
        service->route("/r" + std::to_string(hop), ServiceReply{302, {{"Location", service->url(to)}}, ""});
    }
    manifest.download_url = service->url("/r3");
    EXPECT_EQ(run(), "ok");
    manifest.download_url = service->url("/r4");
    EXPECT_EQ(run(), "The update service returned HTTP 302");
    // Relative locations are resolved before the rule is applied.
    service->route("/relative", ServiceReply{301, {{"Location", "/qv"}}, ""});
    manifest.download_url = service->url("/relative");
    EXPECT_EQ(run(), "ok");
}

TEST_F(Download, RedirectOffTheMachineToPlainHttpIsNotFollowed) {
    const fs::path certificates = folder.string() + "-tls";
    fs::create_directories(certificates);
    auto certificate = qv::testing::make_test_certificate(certificates);
    ASSERT_TRUE(certificate.ok()) << certificate.error();
    auto secure = UpdateService::start(*certificate);
    ASSERT_TRUE(secure.ok()) << secure.error();
    (*secure)->route("/qv", ServiceReply{302, {{"Location", "http://updates.example.com/qv"}}, ""});
    (*secure)->route("/local", ServiceReply{302, {{"Location", service->url("/qv")}}, ""});
    settings.client.ca_file = certificate->certificate;
    manifest.download_url = (*secure)->url("/qv");
    EXPECT_EQ(run(), "The update service returned HTTP 302");
    // Plain http to this machine is allowed, from https too.
    manifest.download_url = (*secure)->url("/local");
    EXPECT_EQ(run(), "ok");
}

TEST_F(Download, TheFolderIsTheUsersAloneAndNoLinkIsFollowed) {
    // A folder others could enter is closed to them before the program lands in it; a leftover
    // partial file that is a link is replaced, never written through.
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0777));
    const fs::path outside = folder.string() + "-outside";
    qv::test::write_file(outside, "not ours");
    fs::create_symlink(outside, folder / kPartialFileName);
    EXPECT_EQ(run(), "ok");
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(qv::test::read_file(outside), "not ours");
    EXPECT_EQ(qv::test::read_file(folder / downloaded_file_name("1.0.2")), kProgram);

    // A folder that is a link, or not a folder, is refused and nothing lands where it points.
    const fs::path elsewhere = folder.string() + "-elsewhere";
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    fs::remove_all(folder);
    fs::create_symlink(elsewhere, folder);
    EXPECT_EQ(run(), "Cannot write the update file: " + folder.string() + " is a symbolic link");
    EXPECT_TRUE(fs::is_empty(elsewhere));
    fs::remove(folder);
    qv::test::write_file(folder, "a file");
    EXPECT_EQ(run(), "Cannot write the update file: " + folder.string() + " is not a folder");
    fs::remove(folder);
}

TEST_F(Download, FailuresLeaveNoFileBehind) {
    struct Case {
        const char* name;
        ServiceReply reply;
        std::uint64_t max_bytes;
        std::string expected;
    };
    ServiceReply stalls{200, {}, "#!/bin", true, 1000};
    stalls.stall = std::chrono::milliseconds(5000);
    ServiceReply over{200, {}, "", false};
    over.filler_bytes = 200'000;
    ServiceReply exactly{200, {}, "", false};
    exactly.filler_bytes = 100'000;
    const std::vector<Case> cases = {
        {"wrong digest", {200, {}, kProgram + "tampered"}, kMaxDownloadBytes, "The update file SHA-256 does not match"},
        {"empty body", {200, {}, ""}, kMaxDownloadBytes, "The update file SHA-256 does not match"},
        {"404", {404, {}, "gone"}, kMaxDownloadBytes, "The update service returned HTTP 404"},
        {"401 is a plain status here", {401, {}, "no"}, kMaxDownloadBytes, "The update service returned HTTP 401"},
        {"500", {500, {}, "broken"}, kMaxDownloadBytes, "The update service returned HTTP 500"},
        {"announced over the limit", {200, {}, "", true, kMaxDownloadBytes + 1}, kMaxDownloadBytes, "The update file is too large"},
        {"grows over the limit", over, 100'000, "The update file is too large"},
        {"exactly the limit (digest differs)", exactly, 100'000, "The update file SHA-256 does not match"},
        {"stalls", stalls, kMaxDownloadBytes, "The update transfer failed: "},
        {"cut short", {200, {}, "#!/bin", true, 1000}, kMaxDownloadBytes, "The update transfer failed: "},
    };
    settings.client.total_timeout = std::chrono::milliseconds(700);
    for (const auto& c : cases) {
        service->route("/qv", c.reply);
        settings.max_bytes = c.max_bytes;
        const std::string got = run();
        EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << c.name << ": " << got;
        EXPECT_FALSE(fs::exists(folder / kPartialFileName)) << c.name;
        EXPECT_FALSE(fs::exists(folder / downloaded_file_name("1.0.2"))) << c.name;
    }
}

TEST_F(Download, JobReportsThinnedProgressAndOneResult) {
    const std::string big(3 * 1024 * 1024 + 5, 'p');
    service->route("/big", ServiceReply{200, {}, big});
    manifest.download_url = service->url("/big");
    manifest.sha256 = qv::base::sha256_hex(big);
    auto [sender, receiver] = qv::platform::make_bounded_channel<UpdateEvent>(64);
    int repaints = 0;
    download_update_job(manifest, std::move(sender), [&] { ++repaints; }, settings);
    std::vector<DownloadProgress> reports;
    std::optional<DownloadFinished> finished;
    while (auto event = receiver.try_recv()) {
        if (auto* p = std::get_if<DownloadProgress>(&*event)) reports.push_back(*p);
        if (auto* f = std::get_if<DownloadFinished>(&*event)) finished = *f;
    }
    ASSERT_TRUE(finished && finished->update) << (finished ? finished->error : "no result");
    EXPECT_EQ(qv::test::read_file(finished->update->path), big);
    // The folder the download made is the user's alone: the file in it is started later.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reports.front().downloaded, 0u);
    EXPECT_TRUE(reports.back().finished);
    EXPECT_EQ(reports[reports.size() - 2].downloaded, big.size());  // the report at the total
    // About one report per 512 KiB, never one per network read.
    EXPECT_LE(reports.size(), 2 + big.size() / kProgressStep + 2);
    EXPECT_EQ(repaints, static_cast<int>(reports.size()) + 1);
}
