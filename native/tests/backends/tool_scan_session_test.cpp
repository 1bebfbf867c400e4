// The vendor-tool capture session against small shell stand-ins for the tool: the line protocol,
// the reports when the tool gives up or dies, bad sample lines, and stops that must not hang.
#include "backends/tool_session/tool_scan_session.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/test_files.h"
#include "support/wait_until.h"
#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "platform/temp_dir.h"
#include "backends/tool_session/tool_output_readers.h"

namespace qv::backends {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ToolSession : public ::testing::Test {
protected:
    void SetUp() override {
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok()) << base.error();
        auto dir = platform::make_private_dir(*base, "tool-session-");
        ASSERT_TRUE(dir.ok()) << dir.error();
        dir_ = *dir;
        // Lengths are in bits and the byte vectors must fit them: 10 bits and 12 bits both round
        // up to two bytes. With four scans in a batch, twelve scans arrive as three batches.
        setup_.ir_length = 10;
        setup_.ir_bytes = {0x05, 0x00};
        setup_.dr_length = 12;
        setup_.dr_fill = {0x00, 0x00};
        setup_.scans_per_batch = 4;
        setup_.raw_buffer = 4096;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A stand-in tool: a shell script that gets the generated Tcl path as its last argument. Each
    // gets a script name of its own, so its script file can be found.
    tool_session::ToolSessionSpec fake_tool(const std::string& body, const std::string& tool_name = "Quartus") {
        // The counter gives each script in a test its own name, so a search for one session's
        // generated file cannot find the file of another session in the same test.
        const std::string name = "session_test_" + std::to_string(tools_++);
        const fs::path path = dir_ / (name + ".sh");
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the script is complete before a shell opens it. The shell receives the script path from
        // the spec and then the generated file, which therefore appears as `$1`.
        std::ofstream(path) << "#!/bin/sh\nscript=\"$1\"\n" << body << "\n";
        return tool_session::ToolSessionSpec{"/bin/sh", {path.string()}, name, "# capture script\n", tool_name};
    }

    ScanSession start(tool_session::ToolSessionSpec spec) {
        auto session = tool_session::start_tool_capture(setup_, std::move(spec));
        EXPECT_TRUE(session.ok()) << session.error().message();
        return std::move(session).value();
    }

    // The generated script files of `script_name` that this process still has.
    static std::vector<fs::path> scripts_named(const std::string& script_name) {
        // The process id keeps parallel runs of the test program apart. The underscore after the
        // name matters too: without it `session_test_1` would also match the files of
        // `session_test_10`.
        const std::string prefix = "quellmar_" + script_name + "_" + std::to_string(::getpid()) + "_";
        std::vector<fs::path> out;
        auto dir = platform::private_temp_dir();
        if (!dir.ok()) return out;
        for (const auto& entry : fs::directory_iterator(*dir))
            if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path());
        return out;
    }

    static void wait_until_ended(ScanSession& session) {
        (void)qv::test::wait_until([&] { return !session.worker_running(); });
        ASSERT_FALSE(session.worker_running()) << "the worker should have ended by itself";
    }

    // Every poll empties the queue, so the result can hold more scans than asked for. If the wait
    // runs out it holds fewer, which is why callers check the size before they use the batches.
    static std::vector<ScanBatch> batches_until(ScanSession& session, std::size_t scans) {
        std::vector<ScanBatch> out;
        std::size_t total = 0;
        (void)qv::test::wait_until([&] {
            for (auto got = session.batches.try_recv(); got.has_value(); got = session.batches.try_recv()) {
                total += got->scans.size();
                out.push_back(std::move(*got));
            }
            return total >= scans;
        });
        return out;
    }

    fs::path dir_;
    ScanSetup setup_;
    int tools_ = 0;
};

bool process_gone(pid_t pid) {
    if (::kill(pid, 0) != 0) return true;
    // A zombie waiting for its new parent to reap it no longer runs.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The process name stands in parentheses and may itself contain spaces or parentheses, so the
    // search is for the last one. The state letter comes two characters later: in `123 (sh) Z 1`
    // the parenthesis is at 7 and `Z` at 9. If the process vanishes before the read, the text is
    // empty and the answer is false until the next call finds no process.
    const auto close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] == 'Z';
}

TEST_F(ToolSession, StreamsUntilStoppedThenKillsTheTreeAndDeletesTheScript) {
    const fs::path pid_file = dir_ / "helper.pid";
    // The script first proves that its argument is an existing file, then leaves a background
    // child and prints chatter and an empty line that the session has to skip. Samples are index,
    // microseconds and hexadecimal data: for `i` of 10 the line ends in `10,1000,A`.
    tool_session::ToolSessionSpec spec = fake_tool(
        "test -f \"$script\" || exit 9\n"
        "sleep 300 & echo $! > " + pid_file.string() + "\n"
        "echo 'Info: chatter from the tool'\necho\necho QUELLMAR_READY=5CSEMA5,10,12\n"
        "i=0; while true; do echo \"QUELLMAR_SAMPLE=$i,$((i*100)),$(printf %X $i)\"; i=$((i+1)); sleep 0.002; done");
    const std::string name = spec.script_name;
    ScanSession session = start(std::move(spec));
    // The generated file must already exist when `start` returns. Its path is kept because the
    // check after the stop needs it, and its mode must be 0600, readable and writable by the owner
    // alone.
    const std::vector<fs::path> scripts = scripts_named(name);
    ASSERT_EQ(scripts.size(), 1u);
    const fs::path script = scripts.front();
    EXPECT_EQ(fs::status(script).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    std::vector<ScanBatch> batches = batches_until(session, 12);
    ASSERT_GE(batches.size(), 3u);
    std::uint64_t index = 0;
    for (const ScanBatch& batch : batches) {
        ASSERT_EQ(batch.scans.size(), 4u);
        for (const ScanRecord& scan : batch.scans) {
            EXPECT_EQ(scan.scan_index, index);
            EXPECT_EQ(scan.time_us, index * 100);
            // Register bytes come lowest first, and the second byte is masked to four bits because
            // the register has 12. Index 300 is 0x12C and gives 0x2C, 0x01.
            EXPECT_EQ(scan.dr_bytes, (std::vector<std::uint8_t>{static_cast<std::uint8_t>(index & 0xFF),
                                                                static_cast<std::uint8_t>((index >> 8) & 0x0F)}));
            ++index;
        }
        EXPECT_EQ(batch.stats.received, index);
    }
    // The batches were taken straight from the queue, so the test stores the newest counts in the
    // session itself before it stops.
    session.stats = batches.back().stats;

    const auto before = Clock::now();
    ScanSessionStop stopped = session.stop();
    EXPECT_LT(Clock::now() - before, 2s);
    ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
    EXPECT_FALSE(stopped.result->running);
    EXPECT_GE(stopped.result->received, index);
    // Numbering goes on where the batches ended: if twelve scans were read, the first leftover
    // must be number 12. The comparison with `received` has to come first, since this loop moves
    // `index` on.
    for (const ScanRecord& scan : stopped.leftover) EXPECT_EQ(scan.scan_index, index++) << "queued scans in order";
    EXPECT_FALSE(fs::exists(script));
    // This is the background `sleep`, a child of the shell and not of the test. Killing the shell
    // alone would leave it running for 300 seconds, so its end shows that the whole tree was
    // killed. It may take a moment to disappear, hence the wait.
    pid_t helper = 0;
    std::ifstream(pid_file) >> helper;
    ASSERT_GT(helper, 0);
    (void)qv::test::wait_until([&] { return process_gone(helper); });
    EXPECT_TRUE(process_gone(helper)) << "the tool's helper process outlived the session";
}

TEST_F(ToolSession, ReportsWhyTheToolEnded) {
    struct Case {
        const char* body;
        const char* tool;
        std::string report;
    };
    // The wording depends on how far the tool got. An error line gives "failed" both before and
    // after the ready line, and its text wins over the exit code. Without one, an end before ready
    // gives "did not become ready" with the trimmed error output or a fixed text, and an end after
    // ready gives "exited unexpectedly" with the exit code or signal.
    const Case cases[] = {
        {"echo QUELLMAR_READY=dev,10,12; echo 'cable busy' >&2; exit 1", "Quartus",
         "Quartus JTAG session exited unexpectedly (exit code: 1): cable busy"},
        {"echo QUELLMAR_READY=dev,10,12; exit 0", "Quartus",
         "Quartus JTAG session exited unexpectedly (exit code: 0): no diagnostic output"},
        {"exit 0", "Vivado",
         "Vivado JTAG session did not become ready: the hardware tool exited without reporting a device"},
        {"echo '  license checkout failed  ' >&2; exit 3", "Vivado",
         "Vivado JTAG session did not become ready: license checkout failed"},
        {"echo 'QUELLMAR_ERROR=  No JTAG hardware found  '; exit 2", "Quartus",
         "Quartus JTAG session failed: No JTAG hardware found"},
        {"echo QUELLMAR_READY=dev,10,12; echo QUELLMAR_ERROR=Cable unplugged; sleep 300", "Quartus",
         "Quartus JTAG session failed: Cable unplugged"},
        // Output closed while the tool lives on: the stop that follows at once keeps the report.
        {"echo QUELLMAR_READY=dev,10,12; exec 1>&-; sleep 2; exit 1", "Quartus",
         "Quartus JTAG session exited unexpectedly (signal: 9): no diagnostic output"},
        {"kill -9 $$", "Quartus",
         "Quartus JTAG session did not become ready: the hardware tool exited without reporting a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        tool_session::ToolSessionSpec spec = fake_tool(c.body, c.tool);
        const std::string name = spec.script_name;
        ScanSession session = start(std::move(spec));
        wait_until_ended(session);
        EXPECT_TRUE(scripts_named(name).empty()) << "removed before the worker reports its end";
        // The report and the stop result are two separate answers: the channel says why the tool
        // ended, while the stop says that there was no longer a worker to stop. Once the single
        // report is taken, the channel reads as disconnected because its sender is gone.
        auto report = session.final_error.try_recv();
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(*report, c.report);
        // The stop that follows knows the worker had ended by itself.
        ScanSessionStop stopped = session.stop();
        ASSERT_FALSE(stopped.result.ok());
        EXPECT_EQ(stopped.result.error().message(), "External JTAG scan worker terminated before stop");
        EXPECT_TRUE(session.final_error.try_recv().disconnected()) << "one report only";
    }
}

TEST_F(ToolSession, ToolThatCannotStart) {
    tool_session::ToolSessionSpec spec = fake_tool("");
    spec.program = dir_ / "missing-tool";
    spec.arguments.clear();
    const std::string name = spec.script_name;
    // Starting succeeds even though the program does not exist. The launch happens in the worker,
    // so the failure arrives through `final_error` like any other end of the tool, and the
    // generated script is still removed.
    ScanSession session = start(spec);
    wait_until_ended(session);
    auto report = session.final_error.try_recv();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(*report, "Failed to start " + (dir_ / "missing-tool").string() + ": No such file or directory (os error 2)");
    EXPECT_FALSE(session.stop().result.ok());
    EXPECT_TRUE(scripts_named(name).empty());
}

TEST_F(ToolSession, RefusedBeforeAnythingStarts) {
    // Ten bits need two bytes, so one byte is refused, and the error comes from the start call
    // itself. The instruction bytes are restored before the next attempt so that the zero data
    // length is the sole reason for the second refusal.
    setup_.ir_bytes = {0x05};
    auto refused = tool_session::start_tool_capture(setup_, fake_tool("exit 0"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "Invalid IR data for scan session");
    setup_.ir_bytes = {0x05, 0x00};
    setup_.dr_length = 0;
    refused = tool_session::start_tool_capture(setup_, fake_tool("exit 0"));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "Invalid DR data for scan session");
}

TEST_F(ToolSession, BadSampleLinesAreReportedAndCaptureGoesOn) {
    // One scan in a batch lets each good line show its own count. Bigger batches would hide how
    // the count behaves when the index goes back from 5 to 3.
    setup_.scans_per_batch = 1;
    ScanSession session = start(fake_tool(
        "echo QUELLMAR_SAMPLE=5,10,1\necho QUELLMAR_SAMPLE=1,2\necho QUELLMAR_SAMPLE=3,20,2\n"
        "echo QUELLMAR_SAMPLE=,2,FF\necho QUELLMAR_SAMPLE=9,30,3\nsleep 300"));
    std::vector<ScanBatch> batches = batches_until(session, 3);
    ASSERT_EQ(batches.size(), 3u);
    // The highest index seen plus one: 5, 3, 9 give 6, 6, 10.
    EXPECT_EQ(batches[0].stats.received, 6u);
    EXPECT_EQ(batches[1].stats.received, 6u);
    EXPECT_EQ(batches[2].stats.received, 10u);
    EXPECT_TRUE(session.worker_running()) << "a bad line does not end the worker";

    // Reports come in the order of the bad lines. `1,2` lacks its third field and is quoted whole,
    // while `,2,FF` has three fields but an empty index, which gets its own text.
    auto first = session.final_error.try_recv();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, "Invalid Quartus sample line: QUELLMAR_SAMPLE=1,2");
    auto second = session.final_error.try_recv();
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, "Invalid Quartus sample index '': cannot parse integer from empty string");

    ScanSessionStop stopped = session.stop();
    EXPECT_TRUE(stopped.result.ok()) << "the reports were taken; a user stop adds none";
    EXPECT_TRUE(session.final_error.try_recv().disconnected());
}

TEST_F(ToolSession, FloodOfBadLinesNeverHoldsUpTheStop) {
    // Far more reports than the error channel holds, and a helper that keeps the pipes open.
    tool_session::ToolSessionSpec spec = fake_tool(
        "(trap '' TERM; sleep 300) &\n"
        "echo QUELLMAR_READY=dev,10,12\nwhile true; do echo QUELLMAR_SAMPLE=1,2; done");
    const std::string name = spec.script_name;
    ScanSession session = start(std::move(spec));
    (void)qv::test::wait_until([&] { return !session.final_error.try_recv().empty(); });
    std::this_thread::sleep_for(100ms);  // the channel is full again by now
    const auto before = Clock::now();
    ScanSessionStop stopped = session.stop();
    EXPECT_LT(Clock::now() - before, 2s);
    EXPECT_TRUE(stopped.result.ok()) << "a stop asked for adds no report";
    auto queued = session.final_error.try_recv();
    ASSERT_TRUE(queued.has_value()) << "the queued reports are still there to read";
    EXPECT_EQ(*queued, "Invalid Quartus sample line: QUELLMAR_SAMPLE=1,2");
    EXPECT_TRUE(scripts_named(name).empty());
}

TEST_F(ToolSession, StopWhileWaitingForReady) {
    ScanSession session = start(fake_tool("echo 'Loading hardware manager...'; sleep 300"));
    // The pause gives the tool time to start and print its chatter. Since no ready line ever
    // comes, the stop has to interrupt the wait for it, and it counts as a normal stop with
    // nothing received.
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(session.worker_running());
    const auto before = Clock::now();
    ScanSessionStop stopped = session.stop();
    EXPECT_LT(Clock::now() - before, 2s);
    ASSERT_TRUE(stopped.result.ok()) << stopped.result.error().message();
    EXPECT_EQ(stopped.result->received, 0u);
    EXPECT_TRUE(stopped.leftover.empty());
    // Stopping again finds no worker.
    EXPECT_EQ(session.stop().result.error().message(), "External JTAG scan worker is missing");
}

TEST_F(ToolSession, DroppedSessionEndsTheToolQuietly) {
    const fs::path pid_file = dir_ / "tool.pid";
    tool_session::ToolSessionSpec spec = fake_tool("echo $$ > " + pid_file.string() + "\necho QUELLMAR_READY=dev,10,12\nsleep 300");
    const std::string name = spec.script_name;
    const auto before = Clock::now();
    {
        // No stop is called: leaving this block destroys the session, and that alone must end the
        // worker, the shell and the generated file. The pid has to be on disk before then, or
        // there would be nothing to check afterwards.
        ScanSession session = start(std::move(spec));
        ASSERT_EQ(scripts_named(name).size(), 1u);
        // The shell creates the file before it writes the number: wait for the whole line.
        (void)qv::test::wait_until([&] {
            const std::string text = qv::test::read_file(pid_file);
            return !text.empty() && text.back() == '\n';
        });
    }
    EXPECT_LT(Clock::now() - before, 3s);
    EXPECT_TRUE(scripts_named(name).empty());
    pid_t tool = 0;
    std::ifstream(pid_file) >> tool;
    ASSERT_GT(tool, 0);
    // There is no wait here, unlike for the helper process in the first test. The shell is the
    // session's own child and must be gone by the time the destructor returns.
    EXPECT_TRUE(process_gone(tool));
}

// Output readers on a plain pipe.
struct Pipe {
    platform::UniqueFd read;
    platform::UniqueFd write;
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        read.reset(fds[0]);
        write.reset(fds[1]);
    }
    // A write may take just part of the text, and it blocks while the pipe is full, so texts
    // larger than the pipe need the reader thread to be running already.
    void put(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(write.get(), text.data() + done, text.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<std::size_t>(n);
        }
    }
};

TEST(ToolOutputReaders, StderrKeepsABoundedTail) {
    Pipe pipe;
    std::string tail;
    std::thread reader([&] { tail = tool_session::collect_child_stderr(std::move(pipe.read), {}); });
    // These are 400 lines of 1001 bytes, 400,400 in all, so the reader has to drop old data. The
    // lower bound below allows three missing bytes, the most that a cut inside a UTF-8 character
    // can leave to discard.
    for (int i = 0; i < 400; ++i) pipe.put(std::string(1000, 'a' + i % 26) + "\n");
    pipe.put("\xE5\xBF\x99 cable busy");  // ends in a three-byte character
    // Closing the write end gives the reader its end of file. Without it the join would not
    // return, and the join must come before `tail` is read because the thread assigns it.
    pipe.write.reset();
    reader.join();
    EXPECT_LE(tail.size(), tool_session::kStderrTailBytes);
    EXPECT_GT(tail.size(), tool_session::kStderrTailBytes - 4);
    EXPECT_TRUE(tail.ends_with("\xE5\xBF\x99 cable busy"));

    Pipe bad;
    // The starting value shows that the reader really returned an empty text for invalid UTF-8 and
    // that the variable was not simply left alone.
    std::string text = "x";
    std::thread bad_reader([&] { text = tool_session::collect_child_stderr(std::move(bad.read), {}); });
    bad.put("ok \xFF\xFE not text");
    bad.write.reset();
    bad_reader.join();
    EXPECT_EQ(text, "");
}

TEST(ToolOutputReaders, StdoutLines) {
    Pipe pipe;
    auto [tx, rx] = platform::make_bounded_channel<std::string>(16);
    std::thread reader(tool_session::pump_tool_stdout_lines, std::move(pipe.read), std::move(tx), tool_session::ReaderAbandon{});
    // The word is split over two writes and must come out as one line, without its carriage
    // return. The overlong line is dropped whole and reading goes on with the next one. The last
    // line has no line feed and is delivered at end of file.
    pipe.put("first\r\nsec");
    pipe.put("ond\n" + std::string(tool_session::kMaxToolLineBytes + 10, 'x') + "\nthird\nlast without feed");
    pipe.write.reset();
    reader.join();
    std::vector<std::string> lines;
    while (auto line = rx.try_recv()) lines.push_back(*line);
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third", "last without feed"}));

    // Invalid UTF-8 ends the reading.
    Pipe bad;
    auto [btx, brx] = platform::make_bounded_channel<std::string>(16);
    std::thread bad_reader(tool_session::pump_tool_stdout_lines, std::move(bad.read), std::move(btx), tool_session::ReaderAbandon{});
    // 0xC3 opens a two-byte character, but 0x28 cannot continue it. The write end stays open here,
    // so the join returns because the reader gives up at that line and not because the pipe ended.
    bad.put("good\n\xC3\x28\nafter\n");
    bad_reader.join();
    lines.clear();
    while (auto line = brx.try_recv()) lines.push_back(*line);
    EXPECT_EQ(lines, (std::vector<std::string>{"good"}));
}

TEST(ToolOutputReaders, GiveUpWhileThePipeStaysOpen) {
    Pipe pipe;
    auto flag = std::make_shared<std::atomic<bool>>(false);
    // Nothing is written and the write end stays open, so neither data nor end of file can release
    // the reader. It has to notice the shared flag while it waits.
    std::thread reader([&] { (void)tool_session::collect_child_stderr(std::move(pipe.read), tool_session::ReaderAbandon{{flag}}); });
    std::this_thread::sleep_for(50ms);
    flag->store(true);
    const auto before = Clock::now();
    reader.join();
    EXPECT_LT(Clock::now() - before, 1s);
}

}  // namespace
}  // namespace qv::backends
