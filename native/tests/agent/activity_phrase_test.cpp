// The activity phrase of every agent command, the file names inside them, and how repeated
// phrases are counted and old ones dropped.
#include "agent/activity_phrase.h"
#include "agent/agent_activity.h"

#include <gtest/gtest.h>

namespace qv::agent {
namespace {

using namespace std::chrono_literals;
using Path = std::filesystem::path;

// The control byte shows up only in the WriteControl phrases, so the other actions can leave it at
// 0.
WireRequest wire(WireAction action, std::uint8_t control = 0) { return WireRequest{action, control}; }

// Pairs commands with the phrase expected for them. LoadDeviceFiles has its own test below,
// because its phrase depends on which paths are given.
TEST(ActivityPhrase, EveryCommandKind) {
    // These two are built ahead of the table because their phrases only count elements: three
    // default-constructed signals are enough for "3 signal(s)", and two empty checks for "2 timing
    // rule(s)".
    command::WaveformEdges edges;
    edges.query.signals.resize(3);
    command::CheckTiming timing;
    timing.checks.resize(2);
    // nullopt means that the command has no phrase at all, which is not the same as an empty one.
    // Control registers are printed as two upper-case hex digits, so 10 becomes 0x0A, while an MCU
    // address is repeated as the caller wrote it: 536870912 stays decimal although it equals
    // 0x20000000. Importing "/" falls back to the general wording, since that path has no final
    // name to show.
    const std::vector<std::pair<AgentCommand, std::optional<std::string>>> cases = {
        {command::Status{}, std::nullopt},
        {command::Report{}, std::nullopt},
        {command::Logs{}, std::nullopt},
        {command::AiDebugMessages{}, std::nullopt},
        {command::Adapters{}, std::nullopt},
        {command::TerminalStatus{}, std::nullopt},
        {command::McuStatus{}, std::nullopt},
        {command::CpuDebugStatus{}, std::nullopt},
        {command::AiDebugReply{std::nullopt, "hi"}, "replying in AI Debug"},
        {command::RefreshAdapters{}, "refreshing JTAG adapters"},
        {command::SelectAdapter{12}, "selecting adapter #12"},
        {command::Connect{}, "connecting the JTAG adapter"},
        {command::Disconnect{}, "disconnecting the JTAG adapter"},
        {command::ScanChain{}, "reading the JTAG chain (IDCODE)"},
        {command::De1Control{wire(WireAction::Initialize)}, "DE1 control: initialize session"},
        {command::De1Control{wire(WireAction::Reinitialize)}, "DE1 control: reinitialize session"},
        {command::De1Control{wire(WireAction::Recover)}, "DE1 control: recover"},
        {command::De1Control{wire(WireAction::ReadStatus)}, "DE1 control: read status"},
        {command::De1Control{wire(WireAction::WriteControl, 10)}, "DE1 control: write control register 0x0A"},
        {command::De1Control{wire(WireAction::WriteControl, 255)}, "DE1 control: write control register 0xFF"},
        {command::De1Control{wire(WireAction::WriteControl, 0)}, "DE1 control: write control register 0x00"},
        {command::De1Control{wire(WireAction::ClearErrors)}, "DE1 control: clear errors"},
        {command::CpuReadId{}, "reading the CPU ID"},
        {command::CpuStartWaveform{}, "starting CPU waveform"},
        {command::CpuStopWaveform{}, "stopping CPU waveform"},
        {command::StartCapture{}, "capturing boundary scan"},
        {command::StopCapture{}, "stopping capture"},
        {command::ConfigureCapture{250}, "sample interval 250 \xC2\xB5s"},
        {command::WaveformView{}, "adjusting waveform view"},
        {command::LoadWaveform{WaveformTarget::CpuPackage, "/tmp/a.qm"}, "loading a waveform file"},
        {command::ImportTopjtagProject{"/work/board/rev B.topprobe"}, "importing rev B.topprobe"},
        {command::ImportTopjtagProject{"/"}, "importing a TopJTAG project"},
        {command::CaptureWaveformReport{}, "taking a waveform screenshot"},
        {command::SaveWaveform{}, "saving the waveform"},
        {command::ExportWaveform{formats::WaveformFormatId::Vcd, "/tmp/a.vcd"}, "exporting the waveform as VCD"},
        {command::ExportWaveform{formats::WaveformFormatId::Csv, "/tmp/a.csv"}, "exporting the waveform as CSV"},
        {command::WaveformSignals{}, "reading signal list"},
        {edges, "reading edges of 3 signal(s)"},
        {timing, "checking 2 timing rule(s)"},
        {command::ReorderWaveformSignals{{4, 5}, 0, SignalPlacement::After}, "reordering 2 signal(s)"},
        {command::McuReadMemory{"0x20000000", 4}, "reading 4 MCU memory word(s) at 0x20000000"},
        {command::McuReadMemory{"536870912", 16}, "reading 16 MCU memory word(s) at 536870912"},
        {command::CpuDebugRead{}, "reading the DE1 HPS debug port"},
        {command::RefreshTerminalPorts{}, "refreshing serial ports"},
        {command::ConfigureTerminal{}, "configuring the terminal"},
        {command::ConnectTerminal{}, "connecting the terminal"},
        {command::DisconnectTerminal{}, "disconnecting the terminal"},
        {command::RunTerminalMacro{"sendln 'x'"}, "running a terminal macro"},
        {command::RunTerminalWorkflow{}, "running a terminal workflow"},
        {command::StopTerminalMacro{}, "stopping the terminal macro"},
    };
    // Comparing optionals tells a missing phrase from a wrong one, and the command's name in the
    // message points to the failing row.
    for (const auto& [command, phrase] : cases) EXPECT_EQ(activity_phrase(command), phrase) << command_name(command);
}

TEST(ActivityPhrase, DeviceLoadNamesTheFilesGiven) {
    // The byte 0xFF cannot occur in UTF-8. The expected phrase carries U+FFFD, written as EF BF
    // BD, in its place, with the rest of the name intact.
    const std::string invalid = std::string("chip\xFF") + ".bsdl";
    struct Case {
        std::optional<Path> bsdl, pins;
        std::string phrase;
    };
    // Each path is judged on its own, so one without a usable name drops out and the other is
    // still named. The general phrase appears only when neither has a name.
    const std::vector<Case> cases = {
        {Path("/boards/a/chip.bsdl"), Path("/boards/a/pins.qsf"), "loading chip.bsdl + pins.qsf"},
        {Path("/boards/a/chip.bsdl"), std::nullopt, "loading chip.bsdl"},
        {std::nullopt, Path("/boards/a/pins.qsf"), "loading pins.qsf"},
        {std::nullopt, std::nullopt, "loading device files"},
        // A path without a final name counts as absent.
        {Path("/"), Path("/boards/a/pins.qsf"), "loading pins.qsf"},
        {Path("/boards/.."), Path("/"), "loading device files"},
        // A name that is not UTF-8 keeps its readable part.
        {Path("/boards/" + invalid), std::nullopt, "loading chip\xEF\xBF\xBD.bsdl"},
    };
    // The expected phrase doubles as the failure message, to show which row broke.
    for (const auto& c : cases)
        EXPECT_EQ(activity_phrase(command::LoadDeviceFiles{c.bsdl, c.pins}), c.phrase) << c.phrase;
}

// A trailing slash or "." is skipped to reach the name before it, so "/a/b/./" gives "b". A path
// that ends in ".." has no final name, even though "a" comes earlier; neither do the root and the
// empty path.
TEST(ActivityPhrase, FinalFileName) {
    EXPECT_EQ(final_file_name("/a/b/pins.qsf"), "pins.qsf");
    EXPECT_EQ(final_file_name("/a/b/pins.qsf/"), "pins.qsf");
    EXPECT_EQ(final_file_name("/a/b/./"), "b");
    EXPECT_EQ(final_file_name("/"), std::nullopt);
    EXPECT_EQ(final_file_name(""), std::nullopt);
    EXPECT_EQ(final_file_name("/a/.."), std::nullopt);
}

// GoogleTest builds a new fixture object for each test, so activities starts empty every time.
class RecentActivities : public ::testing::Test {
protected:
    // Times are handed to record_agent_activity rather than read from a clock, so the tests can
    // space events by seconds without sleeping and compare instants exactly.
    platform::MonotonicInstant t0 = platform::MonotonicInstant{} + 1000s;
    AgentActivities activities;
    // Lists the phrases front to back, which is newest first, so a test can check content and
    // order in one comparison.
    std::vector<std::string> phrases() const {
        std::vector<std::string> out;
        for (const auto& a : activities) out.push_back(a.phrase);
        return out;
    }
};

// A phrase is merged only with the entry in front: the same phrase again raises its count and
// moves its time forward instead of adding an entry.
TEST_F(RecentActivities, RepeatsAreCountedOnlyBackToBack) {
    record_agent_activity(activities, "connecting the JTAG adapter", t0);
    record_agent_activity(activities, "connecting the JTAG adapter", t0 + 1s);
    record_agent_activity(activities, "connecting the JTAG adapter", t0 + 2s);
    ASSERT_EQ(activities.size(), 1u);
    // Three calls leave one entry, with count 3 and the time of the last call, t0 + 2s, not of the
    // first.
    EXPECT_EQ(activities.front().count, 3u);
    EXPECT_EQ(activities.front().at, t0 + 2s);

    // Starts over for the interrupted case. When the third phrase arrives, the disconnect is in
    // front, so the older matching entry is left alone and three entries result.
    activities.clear();
    record_agent_activity(activities, "connecting the JTAG adapter", t0);
    record_agent_activity(activities, "disconnecting the JTAG adapter", t0 + 1s);
    record_agent_activity(activities, "connecting the JTAG adapter", t0 + 2s);
    EXPECT_EQ(phrases(), (std::vector<std::string>{"connecting the JTAG adapter", "disconnecting the JTAG adapter",
                                                   "connecting the JTAG adapter"}));
    // No count was raised, not even for the phrase that appears twice.
    for (const auto& a : activities) EXPECT_EQ(a.count, 1u);
}

// The list is capped at five: after seven different phrases, numbers 7 to 3 remain and the two
// oldest are gone.
TEST_F(RecentActivities, OnlyTheFiveNewestStay) {
    // The number makes each phrase different, so none of the seven is merged with the one before.
    for (int i = 1; i <= 7; ++i) record_agent_activity(activities, "selecting adapter #" + std::to_string(i), t0 + i * 1s);
    EXPECT_EQ(phrases(), (std::vector<std::string>{"selecting adapter #7", "selecting adapter #6", "selecting adapter #5",
                                                   "selecting adapter #4", "selecting adapter #3"}));
    // A repeat of an entry that is not in front is a new entry.
    record_agent_activity(activities, "selecting adapter #6", t0 + 8s);
    EXPECT_EQ(activities.front().count, 1u);
    // The list was already full, so the new entry takes the place of an old one and the size stays
    // at five.
    EXPECT_EQ(activities.size(), 5u);
}

}  // namespace
}  // namespace qv::agent
