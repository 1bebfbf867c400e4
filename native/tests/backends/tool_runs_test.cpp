// jtagconfig and Vivado runs against small scripted stand-ins: listing, bounds, deadlines, exit
// codes, process-tree cleanup, the generated script's file, and a chain job dropped mid-read.
#include "backends/tool_session/tool_runs.h"

#include <gtest/gtest.h>

#include "support/wait_until.h"
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "backends/chain_read_job.h"
#include "backends/quartus/backend.h"
#include "backends/vivado/backend.h"
#include "base/utf8.h"
#include "platform/temp_dir.h"
#include "support/env_guard.h"

namespace qv::hardware {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each test writes shell scripts under the vendor tools' names into a private directory and lets
// the real lookup and process code run them. TearDown removes the scripts and whatever they
// recorded.
class ScriptedTool : public ::testing::Test {
protected:
    void SetUp() override {
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok()) << base.error();
        auto dir = platform::make_private_dir(*base, "tool-runs-");
        ASSERT_TRUE(dir.ok()) << dir.error();
        dir_ = *dir;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writing the same name again replaces the earlier script, which lets one test go through
    // several behaviours. The execute bit is needed because the tool is started directly, by its
    // "#!" line.
    fs::path write_tool(const std::string& name, const std::string& body) {
        const fs::path path = dir_ / name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    backends::tool_session::ToolSearchEnv env() const {
        backends::tool_session::ToolSearchEnv e;
        e.path = dir_.string();
        return e;
    }

    // Waits for a killed process to go; true when it is still there at the deadline.
    static bool process_alive(const fs::path& pid_file) {
        // The kill and the process's end are not one step, so this polls instead of looking once.
        return !qv::test::wait_until([&] { return !process_running(pid_file); });
    }

    static bool process_running(const fs::path& pid_file) {
        std::ifstream in(pid_file);
        pid_t pid = 0;
        // The shell creates the pid file before echo fills it, so a missing or still empty file
        // means the process is not running yet.
        if (!(in >> pid) || pid <= 0) return false;
        // A killed process that nobody has reaped yet is a zombie: it counts as gone.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        // The process name stands in parentheses and may itself hold spaces or a closing
        // parenthesis, so the state is found from the last one. In "123 (sleep) S 1" that is at
        // index 10 and the state at 12. A process that is gone has no stat file, which leaves the
        // text empty and gives false.
        const auto paren = text.rfind(')');
        return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
    }

    fs::path dir_;
};

const backends::AdapterDescriptor kBlaster{"Altera/Intel USB-Blaster", std::nullopt, 0x09FB, 0x6001, 2, 4, backends::AdapterKind::UsbBlaster};

TEST_F(ScriptedTool, JtagconfigListsAgainWithDashN) {
    // Only the call with -n lists devices; the plain call prints a lock error instead. The report
    // can therefore only be filled from the -n output. The lines end in CR LF, and the CR must not
    // end up in the cable name.
    write_tool("jtagconfig",
               "if [ \"$1\" = \"-n\" ]; then\n"
               "  printf '1) USB-Blaster [2-1]\\r\\n  4BA00477   SOCVHPS\\r\\n  02D120DD   5CSEBA6(.|ES)/5CSEMA6/..\\r\\n'\n"
               "else\n"
               "  printf '1) USB-Blaster [2-1]\\r\\n  Unable to lock chain - Insufficient port permissions\\r\\n'\n"
               "fi");
    const auto report = backends::quartus::quartus_chain_read(kBlaster, env());
    ASSERT_TRUE(report.ok()) << report.error().message();
    EXPECT_EQ(report->cable, "USB-Blaster [2-1]");
    ASSERT_EQ(report->devices.size(), 2u);
    EXPECT_TRUE(report->devices[0].is_hps);
    EXPECT_EQ(report->devices[1].idcode, "02D120DD");
    // The index counts from zero, so the capture target is the FPGA behind the HPS port.
    EXPECT_EQ(report->capture_target, 1u);

    // The cable is found but no IDCODE follows it. The error then quotes the tool's output,
    // without its last line break, so that the user sees what the tool said.
    write_tool("jtagconfig", "printf '1) USB-Blaster [2-1]\\n  No devices\\n'");
    EXPECT_EQ(backends::quartus::quartus_chain_read(kBlaster, env()).error().message(),
              "USB-Blaster [2-1] is reachable, but jtagconfig returned no valid JTAG IDCODE: 1) USB-Blaster [2-1]\n"
              "  No devices");
    const auto missing = backends::quartus::quartus_chain_read(kBlaster, backends::tool_session::ToolSearchEnv{});
    EXPECT_EQ(missing.error().message(), "Could not find jtagconfig. Install Intel Quartus tools or add its bin64 directory to PATH.");
    EXPECT_EQ(missing.error().code(), "jtag_tool_not_found");
}

TEST_F(ScriptedTool, JtagconfigOutputBoundsAndEncoding) {
    // 262144 bytes are exactly 256 KiB and still accepted; the next script prints one byte more
    // and is refused. tr turns the zero bytes into letters, so the output is valid text.
    const fs::path at_bound = write_tool("at", "head -c 262144 /dev/zero | tr '\\000' 'a'");
    const auto accepted = backends::quartus::run_jtagconfig(at_bound, {});
    ASSERT_TRUE(accepted.ok()) << accepted.error();
    EXPECT_EQ(accepted->size(), 262'144u);
    const fs::path over = write_tool("over", "head -c 262145 /dev/zero | tr '\\000' 'a'");
    EXPECT_EQ(backends::quartus::run_jtagconfig(over, {}).error(), "jtagconfig output exceeded 256 KiB; no chain identity accepted.");
    // Standard output stays empty here: the bound holds for standard error too.
    const fs::path over_stderr = write_tool("over_err", "head -c 300000 /dev/zero >&2");
    EXPECT_EQ(backends::quartus::run_jtagconfig(over_stderr, {}).error(), "jtagconfig output exceeded 256 KiB; no chain identity accepted.");
    // Octal 377 is the byte 0xFF, which occurs nowhere in valid UTF-8. The output is refused as a
    // whole, not repaired.
    const fs::path bad = write_tool("bad", "printf '1) X\\n\\377\\n'");
    EXPECT_EQ(backends::quartus::run_jtagconfig(bad, {}).error(), "jtagconfig returned invalid UTF-8");
    // A successful run returns both streams: standard output, a line break, then standard error.
    // As "listing" already ends its line, a blank line appears between them.
    const fs::path warn = write_tool("warn", "echo listing; echo 'warning: old' >&2");
    EXPECT_EQ(backends::quartus::run_jtagconfig(warn, {}).value(), "listing\n\nwarning: old\n");
}

TEST_F(ScriptedTool, JtagconfigFailures) {
    // After a non-zero exit the message carries the trimmed standard error, and "out" from
    // standard output is left out.
    const fs::path failing = write_tool("failing", "echo out; echo '  no server  ' >&2; exit 3");
    EXPECT_EQ(backends::quartus::run_jtagconfig(failing, {}).error(), failing.string() + " exited with exit code: 3: no server");
    const fs::path missing = dir_ / "does-not-exist";
    EXPECT_TRUE(backends::quartus::run_jtagconfig(missing, {}).error().starts_with("Failed to run " + missing.string() + ": "));
}

TEST_F(ScriptedTool, HungJtagconfigIsKilledWithItsChildren) {
    const fs::path pid_file = dir_ / "helper.pid";
    // The shell starts one sleep in the background, records its pid and then waits in a second
    // one. Killing the shell alone would leave the recorded helper running, so its end shows that
    // the whole process tree was killed.
    const fs::path hung = write_tool("hung", "sleep 30 & echo $! > '" + pid_file.string() + "'\nsleep 30");
    const auto start = Clock::now();
    const auto result = backends::quartus::run_jtagconfig(hung, {}, backends::quartus::JtagconfigLimits{std::chrono::milliseconds(400)});
    // Both sleeps last 30 seconds, so staying under 5 means that the run was cut off and not
    // waited out.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(result.error(), "jtagconfig timed out after 15 seconds; no chain identity accepted.");
    EXPECT_FALSE(process_alive(pid_file));

    // A helper that keeps the pipes open after the tool ended does not hold the run up.
    const fs::path leaky = write_tool("leaky", "sleep 30 & echo $! > '" + pid_file.string() + "'\necho '1) USB-Blaster'");
    const auto begun = Clock::now();
    // The tool itself ends at once with status 0, so its output counts as a success although the
    // helper still holds the pipe.
    EXPECT_EQ(backends::quartus::run_jtagconfig(leaky, {}).value(), "1) USB-Blaster\n");
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(5));
    // The leaky script has overwritten the pid file, so this checks the second helper: it is ended
    // even after a normal exit.
    EXPECT_FALSE(process_alive(pid_file));
}

// The window closing during a chain read drops the job: the hung tool is ended, not waited for.
TEST_F(ScriptedTool, DroppedChainJobEndsTheToolRun) {
    const fs::path pid_file = dir_ / "helper.pid";
    write_tool("jtagconfig", "sleep 30 & echo $! > '" + pid_file.string() + "'\nsleep 30");
    EnvGuard env;
    env.set("PATH", dir_.string() + ":" + std::getenv("PATH")).unset("QUARTUS_ROOTDIR").unset("QUARTUS_ROOTDIR_OVERRIDE");
    auto job = backends::ChainJob::start(std::make_unique<backends::quartus::QuartusBackend>(kBlaster), {});
    ASSERT_TRUE(job.ok()) << job.error().reason;
    // The job has to be dropped while the tool is running. Dropping it earlier might end a run
    // that had not started, and the test would show nothing.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!process_running(pid_file) && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(process_running(pid_file)) << "jtagconfig did not start";

    // Moving the job into the inner block destroys it at the closing brace, so the time measured
    // is that of the destructor. Waiting for the script would take 30 seconds.
    const auto before = Clock::now();
    { backends::ChainJob dropped = std::move(job).value(); }
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(2));
    EXPECT_FALSE(process_alive(pid_file));
}

// A stand-in for the Vivado launcher: keeps a copy of the script and its mode, then prints
// what the test asks for.
std::string vivado_body(const fs::path& dir, const std::string& tail) {
    return "script=\"$7\"\n"
           "[ \"$1 $2 $3 $4 $5 $6\" = '-mode batch -nolog -nojournal -notrace -source' ] || exit 9\n"
           "cp \"$script\" '" + (dir / "seen.tcl").string() + "'\n"
           "stat -c %a \"$script\" > '" + (dir / "seen.mode").string() + "'\n"
           "echo \"$script\" > '" + (dir / "seen.path").string() + "'\n" + tail;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(ScriptedTool, VivadoChainMarkersAndScriptFile) {
    // The two IDCODEs are written with and without 0x, and both have to be accepted.
    write_tool("vivado", vivado_body(dir_,
                                     "echo 'QUELLMAR_CABLE=localhost:3121/xilinx_tcf/Digilent/210251A08870'\n"
                                     "echo 'QUELLMAR_DEVICE=1|0x4BA00477|arm_dap'\n"
                                     "echo 'QUELLMAR_DEVICE=2|13722093|xc7z020_1'"));
    const auto report = backends::vivado::run_vivado_chain_scan(std::string("210251A08870"), env());
    ASSERT_TRUE(report.ok()) << report.error().message();
    EXPECT_EQ(report->devices.size(), 2u);
    EXPECT_EQ(report->cable, "localhost:3121/xilinx_tcf/Digilent/210251A08870");

    const std::string script = read_file(dir_ / "seen.tcl");
    EXPECT_NE(script.find("[string match \"*210251A08870*\" $candidate]"), std::string::npos);
    // The file must be readable and writable by its owner only, which stat prints as octal 600.
    EXPECT_EQ(read_file(dir_ / "seen.mode"), "600\n");
    // echo ends the path with a line break, which is cut off here. Left on, it would name a file
    // that never existed, and the check that the script is gone would pass without proving
    // anything.
    const fs::path used = read_file(dir_ / "seen.path").substr(0, read_file(dir_ / "seen.path").size() - 1);
    EXPECT_TRUE(used.filename().string().starts_with("quellmar_vivado_chain_")) << used;
    EXPECT_FALSE(fs::exists(used)) << "the script is removed after the run";
}

TEST_F(ScriptedTool, VivadoFailures) {
    write_tool("vivado", vivado_body(dir_, "echo 'QUELLMAR_ERROR=No AMD/Xilinx JTAG devices found'\nexit 6"));
    const std::string launcher = (dir_ / "vivado").string();
    EXPECT_EQ(backends::vivado::run_vivado_chain_scan(std::nullopt, env()).error().message(),
              launcher + " exited with exit code: 6: QUELLMAR_ERROR=No AMD/Xilinx JTAG devices found");
    // The script file has to be removed after a failed run as well.
    EXPECT_FALSE(fs::exists(read_file(dir_ / "seen.path").substr(0, read_file(dir_ / "seen.path").size() - 1)));

    // With text on both streams, the message takes standard error and leaves the chatter out.
    write_tool("vivado", vivado_body(dir_, "echo chatter; echo 'ERROR: [Labtools 27-2269]' >&2; exit 1"));
    EXPECT_EQ(backends::vivado::run_vivado_chain_scan(std::nullopt, env()).error().message(),
              launcher + " exited with exit code: 1: ERROR: [Labtools 27-2269]");

    // The tool exits with 0, but the IDCODE has seven hex digits where eight are needed, so the
    // run still fails.
    write_tool("vivado", vivado_body(dir_, "echo 'QUELLMAR_DEVICE=1|0x1234567|short'"));
    EXPECT_EQ(backends::vivado::run_vivado_chain_scan(std::nullopt, env()).error().message(),
              "Vivado reached hw_server, but returned no valid JTAG IDCODE: QUELLMAR_DEVICE=1|0x1234567|short");

    EXPECT_EQ(backends::vivado::run_vivado_chain_scan(std::string("bad serial"), env()).error().message(),
              "Vivado cable serial contains unsupported characters");
    EXPECT_EQ(backends::vivado::run_vivado_chain_scan(std::nullopt, backends::tool_session::ToolSearchEnv{}).error().message(), backends::tool_session::kVivadoNotFound);

    const fs::path pid_file = dir_ / "hw_server.pid";
    write_tool("vivado", "sleep 30 & echo $! > '" + pid_file.string() + "'\nsleep 30");
    const auto start = Clock::now();
    // The number in the message comes from the limit passed in, here 1 second. The script would
    // run for 30, so the time check below tells a kill from a wait.
    EXPECT_EQ(backends::vivado::run_vivado_chain_scan(std::nullopt, env(), backends::vivado::VivadoLimits{std::chrono::seconds(1)}).error().message(),
              launcher + " timed out after 1 seconds");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(6));
    EXPECT_FALSE(process_alive(pid_file));
}

TEST(ExitStatusText, DecimalHexAndSignal) {
    EXPECT_EQ(backends::tool_session::exit_status_text({6, std::nullopt}), "exit code: 6");
    // As an int this status is negative, -1073741515, so it is shown as unsigned hex, the form in
    // which Windows status codes are known.
    EXPECT_EQ(backends::tool_session::exit_status_text({static_cast<int>(0xC0000135u), std::nullopt}), "exit code: 0xc0000135");
    EXPECT_EQ(backends::tool_session::exit_status_text({std::nullopt, 9}), "signal: 9");
    // The literal is split because "\xffb" would be read as one hex escape. The invalid byte
    // becomes U+FFFD, which is EF BF BD in UTF-8, and its neighbours stay.
    EXPECT_EQ(base::to_utf8_lossy("a\xff" "b"), "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace qv::hardware
