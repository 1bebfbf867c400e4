// The updater in the window: a check and a download against a local update service, the frame
// taking their messages, and the hand-over refusing what it must not start.
#include "app/updater/updater_controller.h"

#include "app/frame/frame_context.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/sha256.h"
#include "support/env_guard.h"
#include "support/test_files.h"
#include "support/wait_until.h"
#include "app/view/update_panel.h"
#include "testing/update_service.h"
#include "updater/package_ownership.h"
#include "updater/update_check.h"

using namespace qv::app;
using qv::testing::ServiceReply;
using qv::test::TempFolder;

namespace {

// One string serves as the downloaded body, as the input of the announced digest and as the
// program file on disk, so a matching digest follows without a stored hash.
const std::string kUpdateProgram = "#!/bin/sh\nexit 0\n";

// A window that only notes whether it was asked to close.
class ClosingWindow : public FrameContext {
public:
    // Nothing sets this back to false, so one check at the end of a test covers each install
    // attempt made with that window.
    bool closed = false;
    std::optional<std::uint64_t> now_unix_ms() const override { return std::nullopt; }
    float available_width() const override { return 1280; }
    Rect screen_rect() const override { return {0, 0, 1280, 800}; }
    std::optional<std::uintptr_t> native_window_handle() const override { return std::nullopt; }
    std::optional<Size2> monitor_size() const override { return std::nullopt; }
    std::optional<Rect> window_rect() const override { return std::nullopt; }
    bool close_requested() const override { return false; }
    void cancel_close() override {}
    void close_window() override { closed = true; }
    void maximise_window() override {}
    void request_repaint_after(std::chrono::milliseconds) override {}
};

// Each test gets its own controller, download folder and local service. Jobs run in the background
// and no frame loop exists, so a result becomes visible only after poll_events(), which settle()
// calls repeatedly.
class UpdaterInWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The controller sits in an optional so that a test can replace it with one that starts
        // from a prepared UpdaterState.
        updater.emplace(services);
        updater->set_download_folder(folder.path() / "downloads");
        auto started = qv::testing::UpdateService::start();
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // service.
        ASSERT_TRUE(started.ok()) << started.error();
        service = std::move(*started);
        // Only the program file is served from the start. The manifest is added by announce(),
        // because its version and digest differ between tests.
        service->route("/qv", ServiceReply{200, {}, kUpdateProgram});
        env.set(qv::updater::kManifestUrlVariable, service->url("/m.json"));
    }

    // Publishes a manifest that points to the served file. The digest is passed in and not
    // computed here, so a test can announce one that does not fit the file.
    void announce(const std::string& version, const std::string& digest) {
        service->route("/m.json", ServiceReply{200, {},
                                               nlohmann::ordered_json{{"channel", "stable"},
                                                                      {"version", version},
                                                                      {"build_flavor", "release"},
                                                                      {"release_date", "2026-12-01"},
                                                                      {"min_os_version", std::string(qv::updater::kManifestPlatform)},
                                                                      {"download_url", service->url("/qv")},
                                                                      {"sha256", digest},
                                                                      {"release_notes", {"Fixes"}}}
                                                   .dump()});
    }

    // Runs frames' updater phase until the job has reported.
    void settle() {
        // The stage returns to Idle only when the job's last message is polled. If it is idle
        // already, one poll is enough. A timeout is recorded as a failure but leaves only this
        // helper, so the caller's later checks still run.
        ASSERT_TRUE(qv::test::wait_until([&] {
            updater->poll_events();
            return state().stage == UpdateStage::Idle;
        }));
    }

    // Needs at least one entry in the activity log, since back() on an empty list is undefined.
    std::string last_log() const { return services.activity().activity_log.entries.back().message; }
    const UpdaterState& state() const { return updater->state(); }

    TempFolder folder;
    EnvGuard env;
    // Declared before the updater, which is built from it, so the updater is destroyed first.
    SharedServices services;
    std::optional<UpdaterController> updater;
    std::unique_ptr<qv::testing::UpdateService> service;
};

}  // namespace

TEST_F(UpdaterInWindow, CheckFindsANewerVersionAndTheDownloadIsVerified) {
    announce("1.0.2", qv::base::sha256_hex(kUpdateProgram));
    updater->start_check();
    // The stage and the text change inside the call itself, before any message from the job has
    // been polled.
    EXPECT_EQ(state().stage, UpdateStage::Checking);
    EXPECT_EQ(state().status, "Checking Stable release\u2026");
    updater->start_check();  // a second check cannot start while one runs
    settle();
    EXPECT_EQ(state().status, "New version v1.0.2 found.");
    EXPECT_EQ(last_log(), "New version v1.0.2 found.");
    EXPECT_TRUE(state().window_open);
    ASSERT_TRUE(state().manifest.has_value());
    // One request in total shows that the second start_check() was ignored and not queued.
    EXPECT_EQ(service->requests().size(), 1u);

    // Uses the manifest that the check left in the state for the address, the version and the
    // expected digest.
    updater->start_download();
    EXPECT_EQ(state().stage, UpdateStage::Downloading);
    EXPECT_EQ(state().status, "Downloading v1.0.2 and verifying SHA-256\u2026");
    settle();
    EXPECT_EQ(state().status, "v1.0.2 downloaded and SHA-256 verified.");
    ASSERT_TRUE(state().downloaded.has_value());
    EXPECT_EQ(qv::test::read_file(state().downloaded->path), kUpdateProgram);
    // The progress stays in the state after the job ends, marked as finished.
    ASSERT_TRUE(state().progress.has_value());
    EXPECT_TRUE(state().progress->finished);

    // A new check forgets the download: install is no longer offered.
    updater->start_check();
    // Read before settle(): the old download is dropped when the check starts, not when its answer
    // arrives.
    EXPECT_FALSE(state().downloaded.has_value());
    settle();
}

TEST_F(UpdaterInWindow, UpToDateFailuresAndALostJob) {
    // Version 1.0.1 counts as up to date, where 1.0.2 in the other tests counts as newer. The
    // digest has the right length of 64 hex digits but does not fit the served file.
    announce("1.0.1", std::string(64, 'a'));
    updater->start_check();
    settle();
    EXPECT_EQ(state().status, "Stable release is up to date.");
    EXPECT_FALSE(state().window_open);

    // A download whose file fails verification leaves nothing to install.
    updater->start_download();
    settle();
    EXPECT_EQ(state().status, "Update download failed: The update file SHA-256 does not match");
    EXPECT_EQ(last_log(), state().status);
    EXPECT_FALSE(state().downloaded.has_value());

    // Replaces the manifest route, so the next check meets an HTTP error. The manifest from the
    // earlier, successful check must not survive it.
    service->route("/m.json", ServiceReply{503, {}, "busy"});
    updater->start_check();
    settle();
    EXPECT_EQ(state().status, "Update check failed: The update service returned HTTP 503");
    EXPECT_FALSE(state().manifest.has_value());

    // A job that ends without its final message.
    auto [sender, receiver] = qv::platform::make_bounded_channel<qv::updater::UpdateEvent>(1);
    // Builds by hand the state of a running check: a receiver to poll and the stage Checking, with
    // no real job behind them.
    UpdaterState lost;
    lost.receiver.emplace(std::move(receiver));
    lost.stage = UpdateStage::Checking;
    updater.emplace(services, std::move(lost));
    { auto gone = std::move(sender); }
    // The sender is already destroyed and sent nothing, so the poll finds a closed channel. The
    // controller must return to Idle and drop the receiver, or the window would show a check that
    // cannot end.
    updater->poll_events();
    EXPECT_EQ(state().stage, UpdateStage::Idle);
    EXPECT_EQ(state().status, "The update task stopped unexpectedly.");
    EXPECT_FALSE(state().receiver.has_value());
}

TEST_F(UpdaterInWindow, InstallNeedsAVerifiedProgramFile) {
    ClosingWindow window;
    // The fresh controller has no download recorded, so this is refused before any file is looked
    // at.
    updater->install_downloaded(window);
    EXPECT_EQ(state().status, "The update file has not been downloaded and verified; it cannot be installed.");
    EXPECT_EQ(state().stage, UpdateStage::Idle);

    // A file that is not a program is never started.
    const auto text_file = folder.path() / "notes.txt";
    qv::test::write_file(text_file, "not a program");
    // The prepared state claims a verified download, which gets past the first refusal; now the
    // file itself has to be rejected.
    UpdaterState downloaded;
    downloaded.downloaded = qv::updater::DownloadedUpdate{"1.0.2", text_file};
    updater.emplace(services, std::move(downloaded));
    updater->install_downloaded(window);
    EXPECT_EQ(state().stage, UpdateStage::Idle);
    EXPECT_EQ(state().status, "Update start failed: Invalid update arguments");
    EXPECT_EQ(last_log(), state().status);
    // Covers both attempts: the window may close only when an update has really been started.
    EXPECT_FALSE(window.closed);
}

// Installed by the package manager: the check still finds the newer version and says where it
// comes from, but nothing is downloaded or handed over here.
TEST_F(UpdaterInWindow, APackageManagedProgramOnlyReportsTheUpdate) {
    const std::string package_text = qv::updater::kPackageManagedText;
    UpdaterState packaged;
    // The flag is set in the starting state, so the result does not depend on how the test program
    // itself was installed.
    packaged.package_managed = true;
    updater.emplace(services, std::move(packaged));
    // The replaced controller does not have the folder chosen in SetUp, so it is set again.
    updater->set_download_folder(folder.path() / "downloads");
    // The digest fits the file, so a bad download cannot be the reason for the refusal below.
    announce("1.0.2", qv::base::sha256_hex(kUpdateProgram));
    updater->start_check();
    settle();
    EXPECT_EQ(state().status, "New version v1.0.2 found. " + package_text);
    EXPECT_EQ(last_log(), state().status);
    EXPECT_TRUE(state().window_open);
    ASSERT_TRUE(state().manifest.has_value());

    updater->start_download();
    // No settle() is needed: the refusal comes within the call and no job starts.
    EXPECT_EQ(state().stage, UpdateStage::Idle);
    EXPECT_EQ(state().status, package_text);
    EXPECT_EQ(service->requests().size(), 1u);  // the manifest only

    // Even a verified program file is not handed over.
    const auto program = folder.path() / "quellmar-vorn";
    qv::test::write_file(program, kUpdateProgram);
    // The executable bit and the script's first line make this a runnable program, so only the
    // package rule is left to refuse it.
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    UpdaterState downloaded;
    downloaded.package_managed = true;
    downloaded.downloaded = qv::updater::DownloadedUpdate{"1.0.2", program};
    updater.emplace(services, std::move(downloaded));
    ClosingWindow window;
    updater->install_downloaded(window);
    EXPECT_EQ(state().stage, UpdateStage::Idle);
    EXPECT_EQ(state().status, package_text);
    EXPECT_FALSE(window.closed);

    // All four combinations: the package text appears only when a newer version exists; with
    // nothing newer, the owner of the program makes no difference.
    struct Case {
        bool newer, package_managed;
        std::string_view note;
    } cases[] = {
        {true, false, "Download, verification and install permission are shown together in one update window."},
        {true, true, package_text},
        {false, true, "Nothing to download or install now."},
        {false, false, "Nothing to download or install now."},
    };
    for (const Case& c : cases) EXPECT_EQ(view::release_summary_note(c.newer, c.package_managed), c.note);
}
