// The Waveform Converter through the real program on a virtual screen: installed from the
// Extensions window (which opens the converter), a simulator's VCD read and converted with real
// clicks, the current view exported from the window's buttons, and the same waveform exported by
// an agent through the official MCP TypeScript SDK client; every file read by another tool.
#include "convert/conversion_jobs.h"
#include "gui/waveform_screen.h"
#include "support/program_fixture.h"
#include "support/simulator_dump.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qv::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> sample_rows(const convert::ConvertedWaveform& waveform) {
    std::vector<std::string> rows;
    for (const auto& sample : waveform.samples) rows.push_back(convert::u128_text(sample.time_fs) + " " + sample.states);
    return rows;
}

class ConverterProgram : public ProgramTest {
protected:
    fs::path dir;

    void SetUp() override {
        if (!agent_client_installed()) GTEST_SKIP() << kAgentClientMissing;
        dir = fresh_test_dir("converter");
    }

    void start_with(const fs::path& dump, const fs::path& recording) {
        start({.dir = dir,
               .agent = true,
               .open_files = dump.string(),
               .save_files = (dir / "converted.csv").string() + ":" + (dir / "current-view.vcd").string(),
               .preview = "waveform:" + recording.string()});
    }

    // The tool's structured reply, as the SDK client printed it.
    std::string agent_export(const std::string& format, const fs::path& path) const {
        const ClientRun run = fixture->run_client("export_waveform.mjs", {format, path.string()});
        EXPECT_EQ(run.status, 0) << "export_waveform.mjs " << format << " " << path.string() << "\n" << run.output;
        return run.output;
    }
};

TEST_F(ConverterProgram, ConvertsASimulatorDumpAndExportsTheCurrentView) {
    auto dump = simulate_testbench(dir);
    ASSERT_TRUE(dump) << dump.error();
    start_with(*dump, gui::write_edge_recording(dir));

    // Until the package is installed the agent's export is refused (the tool is not offered).
    EXPECT_NE(agent_export("vcd", dir / "refused.vcd").find("\"isError\":true"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "refused.vcd"));

    // Installing the package opens the converter.
    ASSERT_TRUE(program->click("side.extensions"));
    ASSERT_TRUE(program->click("extensions.waveform-converter.install"));
    ASSERT_TRUE(program->wait_for_widget("converter.window"));
    ASSERT_TRUE(program->wait_for_widget("extensions.waveform-converter.open"));
    program->screenshot("converter-opened");

    // A simulator's VCD read through the Open dialog, then written as CSV with exact times.
    ASSERT_TRUE(program->click("converter.choose_source"));
    ASSERT_TRUE(program->wait_for_widget("converter.summary"));
    ASSERT_TRUE(program->click("converter.output.csv"));
    program->screenshot("converter-source-read");
    ASSERT_TRUE(program->click("converter.convert"));
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir / "converted.csv"); }));
    auto source = convert::read_conversion_source(*dump, "");
    auto converted = convert::read_conversion_source(dir / "converted.csv", "");
    ASSERT_TRUE(source && converted) << (converted ? "" : converted.error().text());
    EXPECT_EQ(converted->signals, source->signals);
    EXPECT_EQ(sample_rows(*converted), sample_rows(*source));
    ASSERT_TRUE(program->wait_for("the window shows the job ended", [](const gui::WidgetSnapshot& s) {
        return s.widget("converter.status") && s.widget("converter.convert") && s.widget("converter.choose_source");
    }));
    program->screenshot("converter-saved");

    // The same source again into the same file: refused, and the file is left as it was.
    const std::string first = read_file(dir / "converted.csv");
    ASSERT_TRUE(program->click("converter.convert"));
    ASSERT_TRUE(program->wait_for_next_report());
    ASSERT_TRUE(program->wait_for_frames(10));
    EXPECT_EQ(read_file(dir / "converted.csv"), first);
    program->screenshot("converter-refused-existing");

    // The current view's export from the window's buttons lands a VCD that sigrok reads.
    ASSERT_TRUE(program->click("converter.export_vcd"));
    ASSERT_TRUE(wait_until([&] { return fs::exists(dir / "current-view.vcd"); }));
    auto sigrok = run_peer_tool("sigrok-cli", {"-I", "vcd", "-i", (dir / "current-view.vcd").string(), "-O", "csv"});
    ASSERT_TRUE(sigrok) << sigrok.error();
    EXPECT_NE(sigrok->stdout_text.find("logic,logic"), std::string::npos) << sigrok->stdout_text;

    // The agent's export, now that the package is installed, lands a VCD that GTKWave reads.
    const fs::path exported = dir / "agent.vcd";
    const std::string reply = agent_export("vcd", exported);
    EXPECT_NE(reply.find("\"isError\":false"), std::string::npos) << reply;
    ASSERT_TRUE(fs::exists(exported));
    auto fst = run_peer_tool("vcd2fst", {exported.string(), (dir / "agent.fst").string()});
    EXPECT_TRUE(fst) << fst.error();
    EXPECT_EQ(read_file(exported), read_file(dir / "current-view.vcd")) << "the agent writes what the button writes";
}

}  // namespace
}  // namespace qv::test
