// Ctrl+C in the middle of a command-line conversion: the tool ends as the signal asks, and
// neither the target nor the hidden temporary it was writing stays in the folder.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "support/test_files.h"

namespace qv::convert {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Some 40 MB of VCD: long enough to convert that the signal comes while the target is written.
void write_long_vcd(const fs::path& path) {
    std::ofstream out(path);
    out << "$timescale 1ns $end\n$scope module top $end\n";
    constexpr int kSignals = 16;
    for (int s = 0; s < kSignals; ++s) out << "$var wire 1 s" << s << " sig" << s << " $end\n";
    out << "$upscope $end\n$enddefinitions $end\n";
    std::string body;
    for (std::uint64_t t = 0; t < 1'500'000; ++t) {
        body += '#' + std::to_string(t * 10) + '\n';
        body += (t & 1) ? '1' : '0';
        body += 's' + std::to_string(t % kSignals) + '\n';
        if (body.size() > (1u << 20)) {
            out << body;
            body.clear();
        }
    }
    out << body;
}

bool holds_a_temporary(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".writing-") != std::string::npos) return true;
    return false;
}

TEST(ConvertCommandInterrupt, CtrlCMidWriteLeavesNoTemporaryBehind) {
    test::TempFolder folder;
    const fs::path source = folder.path() / "long.vcd";
    write_long_vcd(source);
    for (const int signal_number : {SIGINT, SIGTERM}) {
        const fs::path target = folder.path() / ("long-" + std::to_string(signal_number) + ".qm");
        platform::SpawnOptions spawn;
        spawn.program = QV_CONVERT_TOOL_PATH;
        spawn.args = {source.string(), target.string()};
        auto child = platform::ChildProcess::spawn(spawn);
        ASSERT_TRUE(child.ok());
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!holds_a_temporary(folder.path()) && std::chrono::steady_clock::now() < deadline && !child->try_wait())
            std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(holds_a_temporary(folder.path())) << "the conversion ended before it could be interrupted";
        ASSERT_EQ(::kill(child->pid(), signal_number), 0);
        const platform::ExitStatus ended = child->wait();
        EXPECT_EQ(ended.signal, signal_number) << "the tool ends as the signal asks";
        EXPECT_FALSE(fs::exists(target));
        EXPECT_FALSE(holds_a_temporary(folder.path())) << "signal " << signal_number;
    }
}

}  // namespace
}  // namespace qv::convert
