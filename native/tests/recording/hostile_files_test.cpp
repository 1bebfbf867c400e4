// Hostile and damaged waveform files, each loaded by the load job in a child process under a
// memory cap and a time limit: every one must end in the job's Finished message (refused, or
// loaded), within bounded memory and time, and never take the process down.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "recording/load_job.h"
#include "support/hostile_recordings.h"
#include "support/test_files.h"
#include "support/byte_sizes.h"

namespace qv::recording {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCapsAddressSpace = false;  // the sanitizer reserves terabytes of address space
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kCapsAddressSpace = false;
#else
constexpr bool kCapsAddressSpace = true;
#endif
#else
constexpr bool kCapsAddressSpace = true;
#endif

using qv::test::kMiB;

#if defined(QV_SANITIZED)
// Parsing a gibibyte of text under the sanitizers takes minutes; the release tree runs those cases.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

using test::kRecordingHead;
using test::native_recording;

using test::recording_signals;

// What the child reports: the error code of the Finished message, "loaded", or nothing at all.
struct ChildOutcome {
    std::string report;
    bool timed_out = false;
    double seconds = 0.0;
};

// Runs the load job on `path` in a child whose address space may grow by `headroom` bytes.
ChildOutcome load_in_child(const std::filesystem::path& path, std::size_t headroom, std::chrono::seconds limit) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return {"pipe failed"};
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_ends[0]);
        if (kCapsAddressSpace) {
            std::size_t pages = 0;
            std::ifstream("/proc/self/statm") >> pages;
            const rlim_t cap = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + headroom;
            const rlimit limit_as{cap, cap};
            ::setrlimit(RLIMIT_AS, &limit_as);
        }
        std::string report = "no finished message";
        {
            auto [tx, rx] = platform::make_channel<WaveformLoadMessage>();
            run_waveform_load_job({std::move(tx), path, std::nullopt, WaveformLoadTarget::MainWaveform});
            while (auto m = rx.try_recv()) {
                if (m->kind != WaveformLoadMessage::Kind::Finished || !m->result) continue;
                report = m->result->ok() ? "loaded" : m->result->error().code();
            }
        }
        (void)!::write(pipe_ends[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    ChildOutcome outcome;
    pollfd wait_for{pipe_ends[0], POLLIN, 0};
    const int ready = ::poll(&wait_for, 1, static_cast<int>(std::chrono::milliseconds(limit).count()));
    if (ready <= 0) {
        outcome.timed_out = true;
        ::kill(child, SIGKILL);
    } else {
        char buffer[256];
        ssize_t got;
        while ((got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) outcome.report.append(buffer, got);
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status) && !outcome.timed_out) outcome.report = "killed by signal " + std::to_string(WTERMSIG(status));
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return outcome;
}

TEST(HostileFiles, EachIsRefusedOrLoadedWithinMemoryAndTime) {
    test::TempFolder folder;
    struct Case {
        const char* name;
        std::function<std::filesystem::path(const std::filesystem::path&)> make;
        std::string expected;  // the Finished message's error code, or "loaded"
        std::size_t headroom = 512 * kMiB;
        bool parses_a_gibibyte = false;  // the load reads a whole gibibyte of text before it refuses
    };
    const auto file = [](std::string name, std::function<std::string()> bytes) {
        return [name, bytes](const std::filesystem::path& dir) {
            test::write_file(dir / name, bytes());
            return dir / name;
        };
    };
    const std::vector<Case> cases = {
        // About 0.5 MB that inflates to 1 GiB of blanks between two values.
        {"white space between values",
         file("blanks.qm", [] { return native_recording(kRecordingHead + R"("signals":[)", std::string(kMiB, ' '), 1024, "]}"); }),
         "compressed_recording_over_limit"},
        {"empty arrays under an unknown member",
         file("brackets.qm",
              [] {
                  std::string unit;
                  for (std::size_t i = 0; i < kMiB / 3; ++i) unit += "[],";
                  return native_recording(kRecordingHead + R"("extra":[)", unit, 1024, "[]]}");
              }),
         "compressed_recording_over_limit"},
        {"a string of 1 GiB",
         file("string.qm", [] { return native_recording(kRecordingHead + R"("source":")", std::string(kMiB, 'a'), 1024, "\"}"); }),
         "compressed_recording_over_limit"},
        // About 2 MB that inflates to 4 GiB of samples whose values are keys no signal has:
        // refused once the text passes the base, whatever its length.
        {"samples padded with what the load drops",
         file("padded.qm",
              [] {
                  std::string unit = R"({"index":0,"time_ms":0,"values":{"s0":1)";
                  for (int k = 0; k < 1000; ++k) unit += R"(,"x":")" + std::string(1000, 'a') + "\"";
                  unit += "}},";
                  return native_recording(kRecordingHead + recording_signals(1, "s") + R"(,"samples":[)", unit, 4096,
                                          R"({"index":0,"time_ms":0,"values":{"s0":1}}]})");
              }),
         "expands_beyond_limit", 512 * kMiB, true},
        // One level per signal for every empty sample would need 1 GB.
        {"20,000 signals and 50,000 empty samples",
         file("wide.qm",
              [] {
                  std::string thousand;
                  for (int i = 0; i < 1000; ++i) thousand += R"({"index":0,"time_ms":0,"values":{}},)";
                  return native_recording(kRecordingHead + recording_signals(20000, "s") + R"(,"samples":[)", thousand, 50,
                                          R"({"index":0,"time_ms":0,"values":{}}]})");
              }),
         "recording_over_budget"},
        // Signals bound to pins through tables, not a scan per signal.
        {"20,000 distinct signal labels",
         file("labels.qm",
              [] {
                  return native_recording(kRecordingHead + recording_signals(20000, "L") + R"(,"samples":[)", "", 0,
                                          R"({"index":0,"time_ms":0,"values":{"L0":1}}]})");
              }),
         "loaded", 1536 * kMiB},
        // A valid recording larger than the memory left (2,000 levels a sample, each under the
        // budget): the load ends with a message.
        {"a valid recording beyond the memory cap",
         file("large.qm",
              [] {
                  std::string thousand;
                  for (int i = 0; i < 1000; ++i) thousand += R"({"index":0,"time_ms":0,"values":{"s0":1}},)";
                  return native_recording(kRecordingHead + recording_signals(2000, "s") + R"(,"samples":[)", thousand,
                                          100, R"({"index":0,"time_ms":0,"values":{}}]})");
              }),
         "worker_lost", 8 * kMiB},
        {"a FIFO in place of a recording",
         [](const std::filesystem::path& dir) {
             ::mkfifo((dir / "fifo.qm").c_str(), 0600);
             return dir / "fifo.qm";
         },
         "file_unreadable"},
        {"a FIFO in place of a VCD",
         [](const std::filesystem::path& dir) {
             ::mkfifo((dir / "fifo.vcd").c_str(), 0600);
             return dir / "fifo.vcd";
         },
         "file_unreadable"},
        {"a folder", [](const std::filesystem::path& dir) { return dir; }, "file_unreadable"},
        {"an empty file", file("empty.qm", [] { return std::string(); }), "invalid_recording_json"},
    };
    for (const Case& c : cases) {
        if (kSanitized && c.parses_a_gibibyte) continue;
        const auto path = c.make(folder.path());
        const ChildOutcome outcome = load_in_child(path, c.headroom, std::chrono::seconds(60));
        EXPECT_FALSE(outcome.timed_out) << c.name;
        if (!kCapsAddressSpace && c.expected == "worker_lost") continue;  // needs the cap
        EXPECT_EQ(outcome.report, c.expected) << c.name << " (" << outcome.seconds << " s)";
    }
}

}  // namespace
}  // namespace qv::recording
