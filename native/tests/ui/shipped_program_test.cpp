// The shipped program carries no test code, and runs its window with no frame hook at all.
#include "platform/process.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qv::test::TempFolder;

// The test switches' environment names, and the mangled prefix of every qv::testing symbol
// (symbol table and type names alike).
constexpr std::string_view kTestSwitchPrefix = "QV_TEST_";
constexpr std::string_view kTestingNamespace = "N2qv7testing";

// The whole file in one read (the programs are tens of megabytes with their debug data).
std::string read_binary(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return in ? bytes : std::string();
}

}  // namespace

TEST(ShippedProgram, LinksNoTestCodeWhileTheTestBuildDoes) {
    struct Case {
        const char* program;
        bool carries_test_code;
    } cases[] = {
        {QV_PROGRAM_PATH, false},
        // The same probe finds the hook in the test build, so its silence above means something.
        {QV_PROGRAM_UNDER_TEST_PATH, true},
    };
    for (const auto& c : cases) {
        const std::string bytes = read_binary(c.program);
        ASSERT_FALSE(bytes.empty()) << c.program;
        EXPECT_EQ(bytes.find(kTestSwitchPrefix) != std::string::npos, c.carries_test_code) << c.program;
        EXPECT_EQ(bytes.find(kTestingNamespace) != std::string::npos, c.carries_test_code) << c.program;
    }
}

// Started as a user starts it, the shipped program keeps its window open and silent until it is
// ended: nothing but the user closes it.
TEST(ShippedProgram, RunsItsWindowWithoutAnyHook) {
    TempFolder dir;
    // `timeout` ends the program after three seconds of idle frames; its status 124 says the
    // program was still running then.
    std::vector<std::string> command = {"timeout", "-s", "TERM", "3", QV_PROGRAM_PATH};
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') command.insert(command.begin(), {"xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"});
    qv::platform::SpawnOptions spawn;
    spawn.program = command.front();
    spawn.args.assign(command.begin() + 1, command.end());
    spawn.env = {{"LOCALAPPDATA", (dir.path() / "lad").string()}};
    spawn.env_remove = {"QUELLMAR_UI_PREVIEW"};
    auto run = qv::platform::run_captured(spawn, {.timeout = 60s});
    ASSERT_TRUE(run.ok()) << run.error().message();
    EXPECT_EQ(run->status.code, 124) << "the window closed by itself";
    EXPECT_EQ(run->stderr_text, "");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "lad" / "Quellmar Vorn" / "native-instance.lock"));
}
