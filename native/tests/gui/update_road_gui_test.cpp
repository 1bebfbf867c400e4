// The update road as a user walks it, against a local update service: the installed program
// checks, downloads and verifies a new build, is given install permission and hands over; the
// apply step replaces the installed copy, and the new copy starts from the installed path. A
// build that fails verification is never offered for install and changes nothing.
#include "gui/bench_steps.h"
#include "gui/gui_program.h"
#include "support/program_fixture.h"
#include "support/test_files.h"
#include "support/wait_until.h"
#include "testing/update_service.h"
#include "updater/update_check.h"
#include "updater/update_manifest.h"
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>

namespace qv::test::gui {
namespace {

namespace fs = std::filesystem;

// Processes running the program file at `path`, as the system sees them.
std::vector<int> processes_running(const fs::path& path) {
    std::vector<int> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ignored;
        if (fs::read_symlink(entry.path() / "exe", ignored) == path) found.push_back(std::stoi(name));
    }
    return found;
}

class UpdateRoad : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fresh_test_dir("gui");
        installed = dir / "install" / "quellmar-vorn";
        fs::create_directories(installed.parent_path());
        fs::copy_file(QV_PROGRAM_UNDER_TEST_PATH, installed);
        old_build = read_file(installed);
        // The new build: the same program with bytes of its own at the end, so that which copy
        // sits at the installed path can be told.
        new_build = old_build + "\nQV-NEW-BUILD 1.0.2\n";
        auto started = qv::testing::UpdateService::start();
        ASSERT_TRUE(started.ok()) << started.error();
        service = std::move(*started);
        service->route("/qv", qv::testing::ServiceReply{200, {}, new_build});
    }

    void TearDown() override {
        for (int pid : started_copies) ::kill(pid, SIGKILL);
    }

    void announce(const std::string& digest, const std::vector<std::string>& notes = {"Faster chain reads"}) {
        service->route("/m.json", qv::testing::ServiceReply{
                                      200, {},
                                      nlohmann::ordered_json{{"channel", "stable"},
                                                             {"version", "1.0.2"},
                                                             {"build_flavor", "release"},
                                                             {"release_date", "2026-12-15"},
                                                             {"min_os_version", std::string(updater::kManifestPlatform)},
                                                             {"download_url", service->url("/qv")},
                                                             {"sha256", digest},
                                                             {"release_notes", notes}}
                                          .dump()});
    }

    std::unique_ptr<ProgramFixture> start_installed() {
        ProgramOptions options;
        options.dir = dir;
        options.window.program = installed;
        options.env = {{updater::kManifestUrlVariable, service->url("/m.json")}};
        auto gui = ProgramFixture::start(std::move(options));
        EXPECT_TRUE(gui.ok()) << (gui.ok() ? "" : gui.error());
        return gui.ok() ? std::move(gui).value() : nullptr;
    }

    // Settings > Updates and about > Check for Updates > Start download.
    bool check_and_download(GuiProgram& gui) {
        if (!gui.click("side.settings") || !gui.click("settings.tab.updates")) return false;
        if (!gui.click("settings.updates.check")) return false;
        const auto button = gui.wait_for_widget("update.start_download", std::chrono::seconds(30));
        if (!button) return false;
        gui.screenshot("update-found");
        // However long the notes, the button stands inside the program's window.
        const WidgetSnapshot s = gui.widgets();
        EXPECT_LE(button->y1, static_cast<float>(s.window_height)) << s.describe();
        return gui.click("update.start_download");
    }

    fs::path dir, installed;
    std::string old_build, new_build;
    std::unique_ptr<qv::testing::UpdateService> service;
    std::vector<int> started_copies;
};

}  // namespace

TEST_F(UpdateRoad, VerifiedBuildReplacesTheInstalledCopyWhichStartsAgain) {
    announce(base::sha256_hex(new_build));
    auto program = start_installed();
    ASSERT_TRUE(program);
    GuiProgram* gui = &program->program();
    ASSERT_TRUE(check_and_download(*gui));
    ASSERT_TRUE(gui->wait_for_widget("update.allow_install", std::chrono::seconds(60)));
    ASSERT_TRUE(gui->wait_for("the verified download", [](const WidgetSnapshot& s) {
        return log_has_line(s, "v1.0.2 downloaded and SHA-256 verified.");
    }));
    gui->screenshot("update-verified");
    ASSERT_TRUE(gui->click("update.allow_install"));

    // The old program closes; the apply step copies the new build over it once it has gone.
    ASSERT_TRUE(wait_until([&] { return read_file(installed) == new_build; }, std::chrono::seconds(60)))
        << gui->program_output();
    EXPECT_FALSE(gui->running());
    EXPECT_EQ(read_file(installed.string() + ".previous.exe"), old_build);
    // The old program has gone, so any report of another frame than the newest one now comes
    // from the new copy, which runs from the installed path and draws its window. (Its frame
    // count may pass the old one's on a slow machine, so the count is not compared.)
    const auto last_seen = gui->widgets().frame;
    ASSERT_TRUE(wait_until([&] { return !processes_running(installed).empty(); }, std::chrono::seconds(30)));
    started_copies = processes_running(installed);
    ASSERT_TRUE(gui->wait_for("the new copy's window", [&](const WidgetSnapshot& s) {
        return s.frame != last_seen && s.widget("side.settings").has_value();
    }, std::chrono::seconds(60)));
    gui->screenshot("update-restarted");
}

TEST_F(UpdateRoad, BuildFailingVerificationLeavesTheInstalledCopyUntouched) {
    // As many notes as a manifest may carry, each of a few lines: they scroll in their own box.
    std::vector<std::string> notes;
    for (int i = 0; i < 64; ++i)
        notes.push_back("Note " + std::to_string(i) + ": the chain read, the capture and the recordings became faster and "
                        "steadier on long runs of many hours with several devices on one cable.");
    announce(base::sha256_hex(std::string("another build")), notes);
    auto program = start_installed();
    ASSERT_TRUE(program);
    GuiProgram* gui = &program->program();
    ASSERT_TRUE(check_and_download(*gui));
    ASSERT_TRUE(gui->wait_for("the refused download", [](const WidgetSnapshot& s) {
        return log_has_line(s, "Update download failed: The update file SHA-256 does not match");
    }, std::chrono::seconds(60)));
    gui->screenshot("update-refused");
    EXPECT_FALSE(gui->widgets().widget("update.allow_install"));
    EXPECT_TRUE(gui->running());
    EXPECT_EQ(read_file(installed), old_build);
    EXPECT_FALSE(fs::exists(installed.string() + ".previous.exe"));
    const fs::path downloads = dir / "lad" / "QuellmarVorn-update";
    EXPECT_FALSE(fs::exists(downloads / "download.part"));
    EXPECT_FALSE(fs::exists(downloads / "Quellmar-Vorn-1.0.2"));
}

TEST_F(UpdateRoad, EndRequestDuringADownloadLeavesNoPartialFile) {
    // The service sends the first part of the build and then holds the connection open.
    qv::testing::ServiceReply stalled{200, {}, new_build.substr(0, 1 << 20), true, new_build.size()};
    stalled.stall = std::chrono::milliseconds(120'000);
    service->route("/qv", stalled);
    announce(base::sha256_hex(new_build));
    auto program = start_installed();
    ASSERT_TRUE(program);
    GuiProgram& gui = program->program();
    ASSERT_TRUE(check_and_download(gui));
    const fs::path partial = dir / "lad" / "QuellmarVorn-update" / "download.part";
    ASSERT_TRUE(wait_until([&] {
        std::error_code ignored;
        return fs::file_size(partial, ignored) >= (1u << 20);
    }, std::chrono::seconds(60)));

    const auto status = gui.signal_and_wait(SIGTERM);
    ASSERT_TRUE(status) << gui.program_output();
    EXPECT_EQ(status->code, std::optional<int>(0));
    EXPECT_FALSE(fs::exists(partial));
    EXPECT_EQ(read_file(installed), old_build);
}

}  // namespace qv::test::gui
