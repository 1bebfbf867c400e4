// End-to-end runs of the built program with a private per-user folder.
#include <gtest/gtest.h>

#include "support/wait_until.h"

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/instance_lock.h"
#include "platform/process.h"
#include "support/test_files.h"
#include "updater/program_identity.h"

#ifdef QV_PROGRAM_PATH

namespace fs = std::filesystem;
using qv::test::fresh_test_dir;
using qv::test::read_file;
using namespace std::chrono_literals;

namespace {

// Runs the program without a display, so message boxes go to standard error.
qv::platform::CapturedOutput run_program(const fs::path& program, std::vector<std::string> args,
                                         std::vector<std::pair<std::string, std::string>> env,
                                         std::vector<std::string> env_remove = {}) {
    qv::platform::SpawnOptions options{program, std::move(args), {}, std::move(env), std::move(env_remove)};
    options.env_remove.push_back("DISPLAY");
    options.env_remove.push_back("WAYLAND_DISPLAY");
    auto run = qv::platform::run_captured(options, {.timeout = 60s});
    EXPECT_TRUE(run.ok()) << (run.ok() ? "" : run.error().message());
    return run.ok() ? *run : qv::platform::CapturedOutput{};
}

const fs::path kProgram = QV_PROGRAM_PATH;
// The same program with the test frame hook, which can close the window.
const fs::path kProgramUnderTest = QV_PROGRAM_UNDER_TEST_PATH;

// Runs the program where its window opens: on a virtual display of its own, closing at once.
qv::platform::CapturedOutput run_program_with_window(std::vector<std::string> args,
                                                     std::vector<std::pair<std::string, std::string>> env) {
    args.insert(args.begin(), {"-a", "-s", "-screen 0 1440x900x24", kProgramUnderTest.string()});
    env.emplace_back("QV_TEST_CLOSE_AFTER_MS", "0");
    return run_program("xvfb-run", std::move(args), std::move(env));
}

}  // namespace

TEST(Program, SecondStartWhileTheFirstHoldsTheLockExitsQuietly) {
    const auto root = fresh_test_dir("qv-program-second");
    auto first = qv::platform::acquire_instance_lock_at(root / "Quellmar Vorn" / "native-instance.lock");
    ASSERT_TRUE(first.ok());
    auto second = run_program(kProgram, {}, {{"LOCALAPPDATA", root.string()}});
    EXPECT_EQ(second.status.code, 0);
    EXPECT_NE(second.stderr_text.find("Quellmar Vorn is already running for this user."), std::string::npos)
        << second.stderr_text;

    first = qv::platform::acquire_instance_lock_at(root / "elsewhere.lock");  // releases the first lock
    auto third = run_program_with_window({}, {{"LOCALAPPDATA", root.string()}});
    EXPECT_EQ(third.status.code, 0);
    EXPECT_EQ(third.stderr_text, "");
    EXPECT_EQ(fs::file_size(root / "Quellmar Vorn" / "native-instance.lock"), 0u);
}

TEST(Program, EmptyLocalAppDataWithoutAnyPerUserFolderFails) {
    auto run = run_program(kProgram, {}, {{"LOCALAPPDATA", ""}}, {"XDG_DATA_HOME", "HOME"});
    EXPECT_EQ(run.status.code, 1);
    EXPECT_NE(run.stderr_text.find("no per-user folder for the current user: LOCALAPPDATA, XDG_DATA_HOME and HOME are all unset"), std::string::npos);
    EXPECT_TRUE(run.stderr_text.ends_with("Error: MissingLocalAppData\n")) << run.stderr_text;
}

// Each list is its own run of the program, so one slow window start cannot take the others' time.
class ProgramArguments : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ProgramArguments, OtherArgumentsAreIgnored) {
    const auto& args = GetParam();
    std::string run_name = ::testing::UnitTest::GetInstance()->current_test_info()->name();  // "...Ignored/2"
    run_name = run_name.substr(run_name.rfind('/') + 1);
    const auto root = fresh_test_dir("qv-program-args-" + run_name);
    auto run = run_program_with_window(args, {{"LOCALAPPDATA", root.string()}});
    EXPECT_EQ(run.status.code, 0);
    EXPECT_EQ(run.stderr_text, "") << args.front();
    EXPECT_TRUE(fs::exists(root / "Quellmar Vorn" / "native-instance.lock")) << args.front();
}

INSTANTIATE_TEST_SUITE_P(Program, ProgramArguments,
                         ::testing::Values(std::vector<std::string>{"--unknown"},
                                           std::vector<std::string>{"--QUELLMAR-APPLY-UPDATE-TO", "/tmp/x"},
                                           std::vector<std::string>{"file.qm", "--quellmar-apply-update-to", "/tmp/x"},
                                           std::vector<std::string>{"\xff\xfe"}));

TEST(Program, UpdateReplacesARunningTargetOnceItExits) {
    const auto root = fresh_test_dir("qv-program-update");
    const auto install = root / "install";
    const auto download = root / "download";
    fs::create_directories(install);
    fs::create_directories(download);
    // The installed program: a small program that is still running, carrying the marker of ours.
    const auto target = install / "quellmar-vorn";
    qv::test::write_file(target, read_file("/bin/sleep") + std::string(qv::updater::program_marker()));
    fs::permissions(target, fs::perms(0755));
    const std::string old_bytes = read_file(target);
    const auto update = download / "quellmar-vorn-update";
    fs::copy_file(kProgram, update);

    auto running = qv::platform::ChildProcess::spawn({target, {"1.5"}, {}, {}, {}});
    ASSERT_TRUE(running.ok());
    std::thread reaper([&] { running->wait(); });

    const auto state = root / "state";
    fs::create_directories(state);
    const auto start = std::chrono::steady_clock::now();
    auto run = run_program(update, {"--quellmar-apply-update-to", target.string()}, {{"LOCALAPPDATA", state.string()}});
    const auto took = std::chrono::steady_clock::now() - start;
    reaper.join();

    EXPECT_EQ(run.status.code, 0);
    EXPECT_EQ(run.stderr_text, "");
    EXPECT_GE(took, 1s);  // it had to wait for the old program
    EXPECT_EQ(read_file(target), read_file(update));
    EXPECT_EQ(read_file(install / "quellmar-vorn.previous.exe"), old_bytes);
    // The relaunched program (now the new version) starts normally and takes its lock.
    const auto lock = state / "Quellmar Vorn" / "native-instance.lock";
    (void)qv::test::wait_until([&] { return fs::exists(lock); });
    EXPECT_TRUE(fs::exists(lock));
}

TEST(Program, RefusedUpdatesShowTheBoxAndExitNonZero) {
    const auto root = fresh_test_dir("qv-program-update-bad");
    // A script under the installed program's name is not a copy of it and stays as it is.
    const auto script = root / "install" / "quellmar-vorn";
    fs::create_directories(script.parent_path());
    qv::test::write_file(script, "#!/bin/sh\necho not the program\n");
    fs::permissions(script, fs::perms(0755));
    struct Case {
        std::string target;
        std::string error;
    } cases[] = {
        {"relative/path", "Invalid update arguments"},
        {script.string(), "The update target is not an installed copy of Quellmar Vorn"},
    };
    for (const auto& c : cases) {
        auto run = run_program(kProgram, {"--quellmar-apply-update-to", c.target}, {{"LOCALAPPDATA", root.string()}});
        EXPECT_EQ(run.status.code, 1) << c.target;
        EXPECT_NE(run.stderr_text.find("Quellmar Vorn cannot apply the update.\n\n" + c.error), std::string::npos)
            << run.stderr_text;
    }
    EXPECT_EQ(read_file(script), "#!/bin/sh\necho not the program\n");
    EXPECT_FALSE(fs::exists(script.string() + ".previous.exe"));
    EXPECT_FALSE(fs::exists(root / "Quellmar Vorn"));
}

#endif
