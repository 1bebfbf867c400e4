// The bounded quartus_stp run with stand-in tools (shell scripts): the 64 KiB cap per stream,
// the deadline that ends the whole process group, strict UTF-8, and which output lines report
// an error.
#include "board/de1/bounded_stp_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "platform/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace qv::board::de1;
using namespace std::chrono_literals;

// Gives each test a private directory for its scripts and pid files, removed again in TearDown.
class BoundedStpRun : public ::testing::Test {
protected:
    void SetUp() override {
        auto dir = qv::platform::make_private_dir(qv::platform::private_temp_dir().value(), "stp-run-");
        ASSERT_TRUE(dir.ok());
        dir_ = *dir;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A stand-in for quartus_stp: a shell script that ignores "-t <script>".
    fs::path tool(const std::string& body) {
        // The counter gives each script its own file, so one test can build several tools without
        // overwriting an earlier one.
        const fs::path path = dir_ / ("tool" + std::to_string(++tools_));
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
    // The deadline is a point in time fixed at this call, so a negative `within` means it has
    // already passed. No test writes script.tcl; the shell tools ignore their arguments.
    qv::Result<StpRunOutput, std::string> run(const fs::path& program, std::chrono::milliseconds within = 10s) {
        return run_quartus_stp_bounded(program, dir_ / "script.tcl", qv::platform::monotonic_now() + within);
    }

    fs::path dir_;
    int tools_ = 0;
};

TEST_F(BoundedStpRun, EachStreamIsCappedAt64KiB) {
    // Exactly 65536 bytes on stderr still fit, and the short stdout is counted apart from them.
    // Exit code 3 is no error of the run itself: it only shows as a false exit_success.
    auto out = run(tool("head -c 65536 /dev/zero | tr '\\0' a >&2; echo done; exit 3"));
    ASSERT_TRUE(out) << out.error();
    EXPECT_EQ(out->stderr_text.size(), 65536u);
    EXPECT_EQ(out->stdout_text, "done\n");
    EXPECT_FALSE(out->exit_success);
    EXPECT_EQ(run(tool("head -c 65537 /dev/zero | tr '\\0' a >&2")).error(), "DE1 output cap exceeded.");
    EXPECT_EQ(run(tool("head -c 200000 /dev/zero | tr '\\0' a")).error(), "DE1 output cap exceeded.");
    EXPECT_TRUE(run(tool("exit 0"))->exit_success);
}

TEST_F(BoundedStpRun, OutputMustBeUtf8AndTheToolMustStart) {
    // Octal 377 is byte FF and octal 300 is byte C0; neither can occur in UTF-8, and the text
    // names the stream at fault.
    EXPECT_EQ(run(tool("printf 'a\\377b'")).error(), "Invalid DE1 stdout encoding.");
    EXPECT_EQ(run(tool("printf '\\300' >&2")).error(), "Invalid DE1 stderr encoding.");
    EXPECT_EQ(run(dir_ / "missing").error(), "Could not start bounded Quartus STP.");
    EXPECT_EQ(run(tool("exit 0"), -1ms).error(),
              "DE1 request/process deadline expired; outcome may be unknown. Do not retry a write blindly.");
}

TEST_F(BoundedStpRun, TheDeadlineEndsTheWholeProcessGroup) {
    const fs::path pid_file = dir_ / "helper.pid";
    const auto started = qv::platform::monotonic_now();
    // The shell starts a background sleep, records its pid and waits. Ending only the shell would
    // leave that sleep running for 30 seconds.
    auto out = run(tool("sleep 30 & echo $! > " + pid_file.string() + "; wait"), 600ms);
    EXPECT_EQ(out.error(), std::string(kDeadlineText));
    EXPECT_LT(qv::platform::monotonic_now() - started, 3s);
    int helper = 0;
    std::ifstream(pid_file) >> helper;
    ASSERT_GT(helper, 0);
    // Gone, or a zombie waiting for whoever adopted it.
    auto ended = [helper] {
        // The stat line begins with pid, name and state, and reading it fails once the process is
        // gone. Splitting at blanks works because the name "(sleep)" holds none.
        std::ifstream stat("/proc/" + std::to_string(helper) + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z";
    };
    bool gone = false;
    // The signal and the reaping take effect a little later, so this polls for about one second
    // (100 times 10 ms).
    for (int i = 0; i < 100 && !gone; ++i) {
        gone = ended();
        if (!gone) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(gone) << "the tool's helper outlived the run";
}

// The word counts in upper or lower case and after other text, but the plural in a summary such as
// "0 errors" does not.
TEST(OutputReportsError, ErrorAndFatalLinesOnly) {
    const struct {
        const char* line;
        bool error;
    } cases[] = {
        {"ERROR: no device", true},
        {"  fatal: gone", true},
        {"Fatal Error", true},
        {"Info: Error (12345) in the script", true},
        {"warning, error: late", true},
        {"no errors found", false},
        {"Info: 0 errors, 0 warnings", false},
        {"QM_DE1_V2_DONE=1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(output_reports_error(c.line), c.error) << c.line;
}

}  // namespace
