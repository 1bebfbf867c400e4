/*
 * Calls run_process_entry inside the test process and checks its exit status, the instance lock,
 * the message boxes and the temporary folders. A replaced run_window hook stands in for the
 * window, so its body sees the state that holds while a window would be open. LOCALAPPDATA has to
 * point to a fresh folder before the lock is taken or the entry runs, because the lock and the
 * stored language are found through it. BoxRecorder swaps the message box handler of the whole
 * process for the length of a test.
 */
#include "app/startup/process_entry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "support/env_guard.h"
#include "i18n/translate.h"
#include "platform/instance_lock.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using qv::test::fresh_test_dir;
using qv::platform::MessageLevel;

namespace {

// Records message boxes instead of showing them.
class BoxRecorder {
public:
    // The handler keeps a pointer to this object, so a recorder must not be copied or moved: the
    // handler would go on writing to the first one.
    BoxRecorder() {
        previous_ = qv::platform::set_message_box_handler(
            [this](qv::platform::MessageLevel level, std::string_view text) { boxes.emplace_back(level, std::string(text)); });
    }
    // Without this the handler would stay in place with a pointer to a destroyed recorder.
    ~BoxRecorder() { qv::platform::set_message_box_handler(previous_); }
    // Boxes in the order they were raised. The text is copied because a string_view need not
    // outlive the call.
    std::vector<std::pair<qv::platform::MessageLevel, std::string>> boxes;

private:
    qv::platform::MessageBoxHandler previous_;
};

}  // namespace

// The first argument is compared exactly and nothing after it counts. The option without a target
// still selects update mode, where it then fails as invalid arguments; the form with "=" does not
// match.
TEST(ProcessEntry, OnlyTheExactFirstArgumentSelectsUpdateMode) {
    struct Case {
        std::vector<std::string> args;
        bool update;
    } cases[] = {
        {{"--quellmar-apply-update-to", "/opt/a"}, true},
        {{"--quellmar-apply-update-to"}, true},
        {{}, false},
        {{"--QUELLMAR-APPLY-UPDATE-TO", "/opt/a"}, false},
        {{"--verbose", "--quellmar-apply-update-to", "/opt/a"}, false},
        {{"--quellmar-apply-update-to=/opt/a"}, false},
        {{"\xff\xfe"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(qv::app::selects_update_mode(c.args), c.update);
}

TEST(ProcessEntry, LockIsHeldForTheWholeWindowAndReleasedAfter) {
    const auto root = fresh_test_dir("qv-entry-window");
    EnvGuard env;
    env.set("LOCALAPPDATA", root.string());
    BoxRecorder recorder;
    qv::app::ProcessEntryHooks hooks;
    std::optional<qv::app::WindowOptions> opened;
    bool locked_meanwhile = false;
    hooks.run_window = [&](const qv::app::WindowOptions& options) -> qv::base::Status<std::string> {
        opened = options;
        auto second = qv::platform::acquire_instance_lock();
        // The kind is checked as well, so that a lock failing for some other reason does not pass
        // for one that is held.
        locked_meanwhile = !second.ok() && second.error().kind == qv::platform::InstanceLockError::Kind::AlreadyRunning;
        return qv::base::ok_unit();
    };
    EXPECT_EQ(qv::app::run_process_entry({"--unknown-option"}, hooks), 0);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->title, "Quellmar Vorn");
    EXPECT_EQ(opened->inner_width, 1440.0f);
    EXPECT_EQ(opened->min_inner_height, 640.0f);
    EXPECT_TRUE(locked_meanwhile);
    EXPECT_TRUE(recorder.boxes.empty());
    EXPECT_TRUE(qv::platform::acquire_instance_lock().ok());
}

// What a killed run left is swept once the window system is up, and in place when the window
// never got that far; either way before the process entry returns.
TEST(ProcessEntry, LeftoversAreSweptAtTheStartAndTheRunsOwnFolderAtTheEnd) {
    // A child that has ended and been waited for supplies a process id that no running program
    // should own. The leftover folders below carry it in their names.
    qv::platform::SpawnOptions spawn;
    spawn.program = "true";
    auto ended = qv::platform::ChildProcess::spawn(spawn);
    ASSERT_TRUE(ended.ok());
    const std::string gone = std::to_string(ended->pid());
    ended->wait();
    for (const bool window_system_up : {true, false}) {
        const auto root = fresh_test_dir("qv-entry-sweep");
        const auto temporary = root / "tmp";
        const auto runtime = root / "runtime";  // where earlier versions made their folders
        for (const auto& base : {temporary, runtime}) {
            fs::create_directories(base);
            ::chmod(base.c_str(), 0700);
        }
        // The name is a prefix, the process id and a suffix, so id 4711 would give
        // quellmar-vorn-4711-AbC123.
        const auto stale = temporary / ("quellmar-vorn-" + gone + "-AbC123");
        const auto former = runtime / ("quellmar-vorn-" + gone + "-DeF456");
        for (const auto& folder : {stale, former}) {
            fs::create_directories(folder);
            ::chmod(folder.c_str(), 0700);
        }
        EnvGuard env;
        env.set("LOCALAPPDATA", root.string());
        env.set("TMPDIR", temporary.string());
        env.set("XDG_RUNTIME_DIR", runtime.string());
        qv::app::ProcessEntryHooks hooks;
        bool there_before_ready = false;
        fs::path own;  // this run's private folder, with a cache block the run left in it
        hooks.run_window = [&](const qv::app::WindowOptions& options) -> qv::base::Status<std::string> {
            // Noted before window_system_ready is called, to show that the folder was still there
            // when the window started and went away only afterwards.
            there_before_ready = fs::exists(stale);
            auto made = qv::platform::private_temp_dir();
            // ASSERT_TRUE cannot be used here, since it returns without a value and this lambda
            // must return a Status.
            EXPECT_TRUE(made.ok());
            if (made.ok()) {
                own = *made;
                // With a file inside, the folder can only go if its contents are removed too. The
                // unnamed stream is closed at the end of the statement.
                std::ofstream(own / "block-0.qmhist") << "blocks";
            }
            if (!window_system_up) return qv::base::err(std::string("no display"));
            options.window_system_ready();
            options.window_system_ready();  // a second call starts nothing more
            return qv::base::ok_unit();
        };
        ::testing::internal::CaptureStderr();
        qv::app::run_process_entry({}, hooks);
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(there_before_ready) << window_system_up;
        EXPECT_FALSE(fs::exists(stale)) << window_system_up;
        EXPECT_FALSE(fs::exists(former)) << window_system_up;
        EXPECT_EQ(own.parent_path(), temporary) << "the private folder goes under TMPDIR, not the runtime folder";
        // An empty path would mean that the folder was never made, and exists alone would let that
        // pass.
        EXPECT_FALSE(own.empty() || fs::exists(own)) << "the run's own folder goes as it ends: " << own;
    }
}

TEST(ProcessEntry, SecondStartShowsTheInformationBox) {
    const auto root = fresh_test_dir("qv-entry-second");
    EnvGuard env;
    env.set("LOCALAPPDATA", root.string());
    // Plays the part of the first program and keeps the lock until the test ends.
    auto first = qv::platform::acquire_instance_lock();
    ASSERT_TRUE(first.ok());
    BoxRecorder recorder;
    bool window = false;
    qv::app::ProcessEntryHooks hooks;
    hooks.run_window = [&](const qv::app::WindowOptions&) -> qv::base::Status<std::string> {
        window = true;
        return qv::base::ok_unit();
    };
    // Finding another instance is not a failure, so the status is 0 even though no window opens.
    EXPECT_EQ(qv::app::run_process_entry({}, hooks), 0);
    EXPECT_FALSE(window);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0], std::make_pair(qv::platform::MessageLevel::Information,
                                                std::string("Quellmar Vorn is already running for this user.")));
}

TEST(ProcessEntry, ShellFailureIsExitStatusOne) {
    const auto root = fresh_test_dir("qv-entry-shell");
    EnvGuard env;
    env.set("LOCALAPPDATA", root.string());
    qv::app::ProcessEntryHooks hooks;
    hooks.run_window = [](const qv::app::WindowOptions&) -> qv::base::Status<std::string> {
        return qv::base::err(std::string("no OpenGL context"));
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(qv::app::run_process_entry({}, hooks), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Error: \"no OpenGL context\"\n");
    EXPECT_TRUE(qv::platform::acquire_instance_lock().ok());  // released despite the failure
}

TEST(ProcessEntry, UpdateErrorBoxSpeaksTheStoredLanguage) {
    const auto root = fresh_test_dir("qv-entry-update-zh");
    fs::create_directories(root / "QuellmarVorn");
    // The language file lives in "QuellmarVorn", without the space that the lock's folder name
    // has. The unnamed stream closes at once, so the file is complete before the entry reads it.
    std::ofstream(root / "QuellmarVorn" / "ui-language.json") << R"({"language": "traditional-chinese"})";
    EnvGuard env;
    env.set("LOCALAPPDATA", root.string());
    BoxRecorder recorder;
    // The missing target makes the update fail, and empty hooks are enough because this path opens
    // no window.
    EXPECT_EQ(qv::app::run_process_entry({"--quellmar-apply-update-to"}, qv::app::ProcessEntryHooks{}), 1);
    // Reset before the first ASSERT, which could otherwise leave the test early with Chinese still
    // set for the whole process.
    qv::i18n::set_current_ui_language(qv::i18n::UiLanguage::English);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].first, qv::platform::MessageLevel::Error);
    // Only the heading is translated; the reason after the blank line stays in English.
    EXPECT_EQ(recorder.boxes[0].second, "Quellmar Vorn 無法套用更新。\n\nInvalid update arguments");
    EXPECT_FALSE(fs::exists(root / "Quellmar Vorn"));  // update mode takes no lock
}
