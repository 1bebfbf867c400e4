/*
 * Tests message boxes and file dialogs without a desktop. Installed handlers answer in the user's
 * place, unset display variables force the path without a display, and small shell scripts play
 * the external dialog program. Installing a handler or hook returns the one before it, and the
 * tests put that back because their lambdas refer to local variables.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/env_guard.h"
#include "support/test_files.h"
#include "platform/message_box.h"
#include "platform/modal_wait.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"

using qv::platform::MessageLevel;

TEST(MessageBox, InstalledHandlerReceivesTheBoxAndCanBeRemoved) {
    std::vector<std::pair<qv::platform::MessageLevel, std::string>> shown;
    auto previous = qv::platform::set_message_box_handler(
        [&](qv::platform::MessageLevel level, std::string_view text) { shown.emplace_back(level, std::string(text)); });
    qv::platform::show_message_box(qv::platform::MessageLevel::Warning, "careful");
    // This comes before the first ASSERT, which would leave the test at once and keep a handler
    // installed that refers to the destroyed vector.
    qv::platform::set_message_box_handler(previous);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, qv::platform::MessageLevel::Warning);
    EXPECT_EQ(shown[0].second, "careful");
}

TEST(MessageBox, WithoutADisplayTheTextGoesToStandardError) {
    EnvGuard env;
    env.unset("DISPLAY").unset("WAYLAND_DISPLAY");
    EXPECT_FALSE(qv::platform::native_dialogs_available());
    ::testing::internal::CaptureStderr();
    qv::platform::show_message_box(qv::platform::MessageLevel::Error, "line one\n\nline two");
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The whole text is compared: the level appears as a lower-case word, the blank line inside
    // the message stays, and one newline is added at the end.
    EXPECT_EQ(err, "Quellmar Vorn (error): line one\n\nline two\n");
}

TEST(SaveDialog, WithoutADisplayItCountsAsCancelled) {
    EnvGuard env;
    env.unset("DISPLAY").unset("WAYLAND_DISPLAY");
    // No display gives the same empty result as a user who cancels, so callers need no separate
    // case for it.
    EXPECT_EQ(qv::platform::show_save_dialog({"CSV report", "csv", std::nullopt, "a.csv"}), std::nullopt);
}

TEST(OpenDialog, WithoutADisplayItCountsAsCancelledAndAHandlerAnswersInstead) {
    EnvGuard env;
    env.unset("DISPLAY").unset("WAYLAND_DISPLAY");
    const qv::platform::OpenDialogRequest bsdl{"BSDL", {"bsd", "bsdl"}};
    EXPECT_EQ(qv::platform::show_open_dialog(bsdl), std::nullopt);
    // The handler stores a copy of the request, so it can be compared after the dialog call has
    // returned.
    std::optional<qv::platform::OpenDialogRequest> asked;
    auto previous = qv::platform::set_open_dialog_handler([&](const qv::platform::OpenDialogRequest& request) {
        asked = request;
        return std::optional<std::filesystem::path>("/boards/de1.bsd");
    });
    EXPECT_EQ(qv::platform::show_open_dialog(bsdl), std::filesystem::path("/boards/de1.bsd"));
    EXPECT_EQ(asked, bsdl);
    qv::platform::set_open_dialog_handler(previous);
}

// While a dialog program runs, the hook of the thread that waits for it runs every few
// milliseconds, never on another thread and never inside itself; the program's answer is read.
TEST(ModalWait, TheWaitingThreadsHookRunsWhileTheDialogProgramRuns) {
    int runs = 0;
    int nested = 0;
    const auto previous = qv::platform::set_modal_wait_hook([&] {
        ++runs;
        // A dialog the hook itself opened would wait without the hook.
        const int before = runs;
        // This call must do nothing while the hook is already running. If it ran the hook again,
        // runs would have grown past before, and the difference would end up in nested.
        qv::platform::run_modal_wait_hook();
        nested += runs - before;
    });
    // The script writes to standard error first, which shows that only standard output becomes the
    // answer. Its sleep keeps the program alive long enough for the hook to run repeatedly.
    const auto answered = qv::platform::run_modal_child({"sh", {"-c", "echo warning >&2; sleep 0.3; echo /picked/file.qm"}, {}, {}, {}});
    std::thread other([&] { qv::platform::run_modal_wait_hook(); });
    other.join();
    const int after_other = runs;
    // The hook refers to runs and nested, so it is taken out before an ASSERT can end the test.
    qv::platform::set_modal_wait_hook(previous);

    ASSERT_TRUE(answered);
    EXPECT_TRUE(answered->status.success());
    EXPECT_EQ(answered->stdout_text, "/picked/file.qm\n");
    // 300 ms at one run per 20 ms is about 15 runs; asking for 5 leaves room for a slow machine.
    EXPECT_GE(runs, 5) << "about every 20 ms for 300 ms";
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(after_other, runs) << "another thread does not run this thread's hook";
    // A program that cannot be started gives an empty result, unlike one that ran and failed.
    EXPECT_FALSE(qv::platform::run_modal_child({"/no/such/dialog-program", {}, {}, {}, {}}));
}

// The Save dialog asks before replacing a file, unless its caller writes only new files (the
// converter refuses an existing target, so the dialog must not offer to replace it).
TEST(SaveDialog, OnlyACallerThatReplacesFilesHasTheDialogConfirmAReplace) {
    const std::filesystem::path dir = qv::test::fresh_test_dir("fake-zenity");
    // The fake zenity writes its arguments, one per line, to args.txt beside itself and then
    // prints a fixed path as the user's choice. Each run overwrites args.txt, so each pass of the
    // loop reads only its own arguments.
    qv::test::write_file(dir / "zenity", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\necho /chosen/out.csv\n");
    std::filesystem::permissions(dir / "zenity", std::filesystem::perms::owner_all);
    EnvGuard env;
    // The folder goes first in PATH so that the fake is found before an installed zenity. DISPLAY
    // only has to be set: the fake opens no window.
    env.set("DISPLAY", ":99").set("PATH", dir.string() + ":" + std::string(std::getenv("PATH")));
    for (const bool new_file_only : {false, true}) {
        const auto chosen = qv::platform::show_save_dialog({"CSV", "csv", std::nullopt, "converted.csv", new_file_only});
        ASSERT_TRUE(chosen) << new_file_only;
        EXPECT_EQ(*chosen, "/chosen/out.csv");
        const std::string args = qv::test::read_file(dir / "args.txt");
        // Both sides are booleans: with new_file_only false the flag has to be there, with true it
        // has to be absent.
        EXPECT_EQ(args.find("--confirm-overwrite") != std::string::npos, !new_file_only) << args;
        EXPECT_NE(args.find("--filename=converted.csv"), std::string::npos) << args;
    }
}
