// Install and remove of the feature packages: the record on disk, the installed flag, the one
// message reported in three places, the tabs the packages open and leave, the agent's tool
// flags, and the Agent MCP package's port and access code.
#include "app/main_app.h"

#include "app/agent/agent_controller.h"
#include "app/roads/app_package_roads.h"
#include "onboarding/installed_extension.h"
#include "platform/loopback_socket.h"
#include "support/cable_holders.h"
#include "support/scripted_mcu_library.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::app {
namespace {

namespace fs = std::filesystem;

class PackageActions : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the app is gone before its folder is deleted.
    test::TempFolder dir;  // before `app`, which is made in it
    MainApp app = make_app(dir.path());

    // Takes a Result so that a test can also start the app without a folder, by passing an error
    // in place of a path. It is static because it runs while the fixture's members are still being
    // initialised.
    static MainApp make_app(Result<fs::path, std::string> folder) {
        StartupInputs in;
        in.per_user_folder = std::move(folder);
        return MainApp::create(in);
    }
    fs::path extensions() const { return dir.path() / "extensions"; }
    // For example, `quellmar.cpu-debug` gives `extensions/quellmar.cpu-debug/installed.json`: one
    // folder for a package, named by its id.
    fs::path record(std::string_view id) const { return extensions() / std::string(id) / "installed.json"; }
    const std::string& last_log() const { return app.services().activity().activity_log.entries.back().message; }

    // The message stands in all three places.
    void expect_reported(FeaturePackageId id, const std::string& message, activity::LogLevel level) const {
        // Compares with the newest log entry, so call this straight after the action, before
        // anything else can write to the log.
        EXPECT_EQ(app.packages()[id].status, message);
        EXPECT_EQ(app.services().status_text(), message);
        EXPECT_EQ(last_log(), message);
        EXPECT_EQ(app.services().activity().activity_log.entries.back().level, level);
    }
};

// `id` selects the package in the app and `package_id` names its folder on disk. The two texts are
// compared whole.
struct PackageCase {
    FeaturePackageId id;
    std::string_view package_id;
    std::string installed;
    std::string removed;
};

// The Agent MCP package is not in this table: installing it opens a local port, which needs the
// setup of `AgentMcpPackage` further down.
const std::vector<PackageCase> PACKAGES = {
    {FeaturePackageId::CpuBoundaryIo, "quellmar.cpu-boundary-io",
     "CPU Boundary I/O v0.1.0-beta.1 bundled package installed and enabled.", "CPU Boundary I/O package removed."},
    {FeaturePackageId::WaveformCompare, "quellmar.waveform-compare",
     "Waveform Compare v0.1.0-beta.1 bundled package installed and opened.", "Waveform Compare package removed."},
    {FeaturePackageId::WaveformConverter, "quellmar.waveform-converter",
     "Waveform Converter v0.1.0-beta.1 bundled package installed and opened.", "Waveform Converter package removed."},
    {FeaturePackageId::TopjtagImport, "quellmar.topjtag-import",
     "TopJTAG Project Import v0.1.0-beta.1 installed. Use File > Import TopJTAG Project….",
     "TopJTAG Project Import package removed; imported devices stay."},
    {FeaturePackageId::McuDebug, "quellmar.mcu-debug", "MCU Debug v0.1.0-alpha.1 installed. Open the MCU tab.",
     "MCU Debug package removed."},
    {FeaturePackageId::CpuDebug, "quellmar.cpu-debug", "CPU Debug v0.1.0-alpha.1 installed. Open the CPU Debug tab.",
     "CPU Debug package removed."},
};

TEST_F(PackageActions, InstallRemoveInstallKeepsTheRecordExactlyWhileInstalled) {
    // One app serves the whole list and each round ends with an install, so later packages are
    // tested beside the ones already installed.
    for (const auto& c : PACKAGES) {
        SCOPED_TRACE(std::string(c.package_id));
        app.packages().install(c.id, AppPackageRoads(app));
        EXPECT_TRUE(app.packages().installed(c.id));
        expect_reported(c.id, c.installed, activity::LogLevel::Success);
        // Only the record: nothing of the write is left beside it.
        std::vector<fs::path> entries(fs::directory_iterator(extensions() / std::string(c.package_id)), {});
        // An ASSERT, because the next line reads the first entry and must not do so on an empty
        // list.
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0], record(c.package_id));

        app.packages().remove(c.id, AppPackageRoads(app));
        EXPECT_FALSE(app.packages().installed(c.id));
        expect_reported(c.id, c.removed, activity::LogLevel::Success);
        // The package's folder has to go too, not just the record in it.
        EXPECT_FALSE(fs::exists(extensions() / std::string(c.package_id)));

        app.packages().install(c.id, AppPackageRoads(app));
        EXPECT_TRUE(app.packages().installed(c.id));
        // A restart reads what the actions left.
        EXPECT_TRUE(make_app(dir.path()).packages().installed(c.id));
    }
}

TEST_F(PackageActions, MissingPerUserFolderIsReportedAndNothingIsWritten) {
    const std::vector<std::pair<FeaturePackageId, std::string>> install_messages = {
        {FeaturePackageId::CpuBoundaryIo, "CPU package install location is unavailable."},
        {FeaturePackageId::WaveformCompare, "Waveform Compare package install location is unavailable."},
        {FeaturePackageId::WaveformConverter, "Waveform Converter package install location is unavailable."},
        {FeaturePackageId::TopjtagImport, "TopJTAG Project Import package install failed: the install location is unavailable"},
        {FeaturePackageId::McuDebug, "MCU Debug package install failed: the install location is unavailable"},
        {FeaturePackageId::CpuDebug, "CPU Debug package install failed: the install location is unavailable"},
        {FeaturePackageId::AgentMcp, "Agent MCP package install location is unavailable."},
    };
    // The test's folder still exists, but this app does not know it. That is why the last check
    // can look there for stray files.
    app = make_app(err(std::string("LOCALAPPDATA is not set")));
    for (const auto& [id, message] : install_messages) {
        app.packages().install(id, AppPackageRoads(app));
        EXPECT_FALSE(app.packages().installed(id));
        expect_reported(id, message, activity::LogLevel::Error);
    }
    // Removal names the missing folder the same way and leaves the flag as it was.
    app.packages()[FeaturePackageId::McuDebug].installed = true;
    app.packages().remove(FeaturePackageId::McuDebug, AppPackageRoads(app));
    EXPECT_TRUE(app.packages().installed(FeaturePackageId::McuDebug));
    expect_reported(FeaturePackageId::McuDebug, "MCU Debug package removal failed: the install location is unavailable",
                    activity::LogLevel::Error);
    EXPECT_FALSE(fs::exists(extensions()));
}

TEST_F(PackageActions, FailedWriteOrDeleteLeavesTheFlagAsItWas) {
    // A file where the extensions folder belongs: no package folder can be made.
    test::write_file(extensions(), "not a folder");
    app.packages().install(FeaturePackageId::CpuDebug, AppPackageRoads(app));
    EXPECT_FALSE(app.packages().installed(FeaturePackageId::CpuDebug));
    // `rfind(text, 0)` tries position 0 only, so a result of 0 means that the status starts with
    // this text. What follows the colon is left open, and is printed if the check fails.
    EXPECT_EQ(app.packages()[FeaturePackageId::CpuDebug].status.rfind(
                  "CPU Debug package install failed: extension installation state could not be written: ", 0),
              0u)
        << app.packages()[FeaturePackageId::CpuDebug].status;
    // The blocking file has to go before the next install can make its folder.
    fs::remove(extensions());

    // Another file in the package folder keeps the folder; the record is gone but the failure
    // is reported and the package still counts as installed until the next start.
    app.packages().install(FeaturePackageId::McuDebug, AppPackageRoads(app));
    test::write_file(extensions() / "quellmar.mcu-debug" / "notes.txt", "keep");
    // A successful removal would move this tab to the waveform, as `TabsFollowInstallAndRemoval`
    // shows. That it stays on MCU shows that a failed one leaves the tab alone.
    app.window().show_tab(CentralTab::Mcu);
    app.packages().remove(FeaturePackageId::McuDebug, AppPackageRoads(app));
    EXPECT_TRUE(app.packages().installed(FeaturePackageId::McuDebug));
    EXPECT_EQ(app.window().central_tab(), CentralTab::Mcu);
    EXPECT_EQ(app.packages()[FeaturePackageId::McuDebug].status.rfind(
                  "MCU Debug package removal failed: extension installation state could not be written: ", 0),
              0u);
    // Removal must not delete the package folder with all its contents: a file it did not write
    // survives.
    EXPECT_TRUE(fs::exists(extensions() / "quellmar.mcu-debug" / "notes.txt"));
}

TEST_F(PackageActions, RemovingMcuDebugClosesTheSessionEvenWhenTheRecordStays) {
    StartupInputs in;
    in.per_user_folder = dir.path();
    // A scripted library stands in for the probe library, so a session can open without hardware.
    in.mcu_probe_library = test::scripted_library(std::make_shared<test::Script>());
    app = MainApp::create(in);
    app.packages().install(FeaturePackageId::McuDebug, AppPackageRoads(app));
    app.mcu_debug().list_debug_probes();
    app.mcu_debug().connect_mcu();
    // Without an open session here, the last check would pass without the removal having closed
    // anything.
    ASSERT_TRUE(app.mcu_debug().state().session);

    // The extra file makes the removal fail, so the flag stays set while the session is closed
    // regardless. Closing must therefore not depend on the files being deleted.
    test::write_file(extensions() / "quellmar.mcu-debug" / "notes.txt", "keep");
    app.packages().remove(FeaturePackageId::McuDebug, AppPackageRoads(app));
    EXPECT_TRUE(app.packages().installed(FeaturePackageId::McuDebug));
    EXPECT_FALSE(app.mcu_debug().state().session);
}

TEST_F(PackageActions, TabsFollowInstallAndRemoval) {
    struct Case {
        FeaturePackageId id;
        CentralTab selected_before_removal;
        CentralTab after;
    };
    // MCU Debug and CPU Boundary I/O come twice, once with their own tab selected and once with
    // another. This works because each round removes its package again, so the next one starts
    // from a fresh install.
    const std::vector<Case> cases = {
        {FeaturePackageId::CpuBoundaryIo, CentralTab::Cpu, CentralTab::Device},
        {FeaturePackageId::McuDebug, CentralTab::Mcu, CentralTab::Waveform},
        {FeaturePackageId::CpuDebug, CentralTab::CpuDebug, CentralTab::Waveform},
        // Another tab stays selected.
        {FeaturePackageId::McuDebug, CentralTab::Terminal, CentralTab::Terminal},
        {FeaturePackageId::CpuBoundaryIo, CentralTab::Chip, CentralTab::Chip},
    };
    for (const auto& c : cases) {
        // Starting from the waveform makes the switch visible when the CPU package selects its own
        // tab on install.
        app.window().show_tab(CentralTab::Waveform);
        app.packages().install(c.id, AppPackageRoads(app));
        if (c.id == FeaturePackageId::CpuBoundaryIo) {
            EXPECT_EQ(app.window().central_tab(), CentralTab::Cpu);
        }
        app.window().show_tab(c.selected_before_removal);
        app.packages().remove(c.id, AppPackageRoads(app));
        EXPECT_EQ(app.window().central_tab(), c.after);
    }
    // The debug packages' open buttons ask for their tab; the CPU package selects its own.
    app.packages().install(FeaturePackageId::McuDebug, AppPackageRoads(app));
    // True asks the caller to show the package's tab; `open` is not expected to have switched to
    // it.
    EXPECT_TRUE(app.packages().open(FeaturePackageId::McuDebug, AppPackageRoads(app)));
    app.packages().install(FeaturePackageId::CpuBoundaryIo, AppPackageRoads(app));
    // Installing the CPU package has already selected its tab. Without leaving it, the check after
    // `open` would pass even if `open` did nothing.
    app.window().show_tab(CentralTab::Waveform);
    EXPECT_FALSE(app.packages().open(FeaturePackageId::CpuBoundaryIo, AppPackageRoads(app)));
    EXPECT_EQ(app.window().central_tab(), CentralTab::Cpu);
    // False has two meanings: the CPU package above returned it after selecting its tab itself,
    // while CPU Debug returns it because the loop removed it.
    EXPECT_FALSE(app.packages().open(FeaturePackageId::CpuDebug, AppPackageRoads(app))) << "not installed";
}

TEST_F(PackageActions, BusyCableHoldsBackCpuRemovalAndTheTopjtagImport) {
    app.packages().install(FeaturePackageId::CpuBoundaryIo, AppPackageRoads(app));
    app.packages().install(FeaturePackageId::TopjtagImport, AppPackageRoads(app));
    // A job of the CPU package blocks both actions: removing that package and opening the import.
    test::hold_cable(app, backends::CableHolder::CpuPackageJob);
    EXPECT_FALSE(app.packages().remove_enabled(FeaturePackageId::CpuBoundaryIo, AppPackageRoads(app)));
    // Called although the button is disabled, so `remove` has to check the cable for itself. Both
    // the flag and the record must survive.
    app.packages().remove(FeaturePackageId::CpuBoundaryIo, AppPackageRoads(app));
    EXPECT_TRUE(app.packages().installed(FeaturePackageId::CpuBoundaryIo)) << "a click that slips through does nothing";
    EXPECT_TRUE(fs::exists(record("quellmar.cpu-boundary-io")));
    EXPECT_FALSE(app.packages().open_enabled(FeaturePackageId::TopjtagImport, AppPackageRoads(app)));
    test::free_cable(app);

    // A capture also holds the cable but blocks only the import. The CPU package may be removed
    // meanwhile, so the rule depends on who holds the cable, not just on whether it is busy.
    test::hold_cable(app, backends::CableHolder::Capture);
    EXPECT_TRUE(app.packages().remove_enabled(FeaturePackageId::CpuBoundaryIo, AppPackageRoads(app)));
    EXPECT_FALSE(app.packages().open_enabled(FeaturePackageId::TopjtagImport, AppPackageRoads(app)));
    test::free_cable(app);
    EXPECT_TRUE(app.packages().open_enabled(FeaturePackageId::TopjtagImport, AppPackageRoads(app)));
}

// Each package owns one bit of the flags, and the four bits do not overlap.
TEST_F(PackageActions, AgentToolFlagsFollowThePackages) {
    const std::vector<std::pair<FeaturePackageId, std::uint8_t>> cases = {
        {FeaturePackageId::TopjtagImport, 0x04},
        {FeaturePackageId::McuDebug, 0x08},
        {FeaturePackageId::CpuDebug, 0x10},
        {FeaturePackageId::WaveformConverter, 0x20},
    };
    for (const auto& [id, flag] : cases) {
        app.packages().install(id, AppPackageRoads(app));
        // Masking leaves the other bits out of the check. For MCU Debug, `flags & 0x08` must be
        // 0x08 after the install and 0 after the removal, whatever else is set.
        EXPECT_EQ(app.agent().tool_flags() & flag, flag);
        app.packages().remove(id, AppPackageRoads(app));
        EXPECT_EQ(app.agent().tool_flags() & flag, 0);
    }
}

TEST_F(PackageActions, DamagedRecordIsReportedAtStartAndLeftAsItWas) {
    // The closing brace is missing, so the text breaks off before the JSON object is complete.
    const std::string damaged = "{\n  \"schema\": \"quellmar.installed-extension/v1\",\n  \"extension_id\": \"quellmar.mcu-debug\"";
    test::write_file(record("quellmar.mcu-debug"), damaged);
    // The fixture's own app was made before this file existed, so a new one is needed to read it
    // at start.
    MainApp restarted = make_app(dir.path());
    EXPECT_FALSE(restarted.packages().installed(FeaturePackageId::McuDebug));
    EXPECT_EQ(restarted.packages()[FeaturePackageId::McuDebug].status,
              "MCU Debug package status cannot be read: extension installation state is invalid");
    // The start must only report the damage. Rewriting or deleting the file would lose what was in
    // it before the user decides to install again.
    EXPECT_EQ(test::read_file(record("quellmar.mcu-debug")), damaged);

    // Installing again replaces it with a valid record.
    restarted.packages().install(FeaturePackageId::McuDebug, AppPackageRoads(restarted));
    EXPECT_TRUE(make_app(dir.path()).packages().installed(FeaturePackageId::McuDebug));
}

// Adds a port of its own to the package fixture, so the bridge does not listen on its default port
// during these tests.
class AgentMcpPackage : public PackageActions {
protected:
    std::uint16_t port = 0;
    void SetUp() override {
        // Port 0 lets the system choose a free one. The probe lives only until the end of `SetUp`,
        // which frees the number for the bridge to bind at install.
        auto probe = platform::LoopbackListener::bind(0, 1);
        ASSERT_TRUE(probe);
        port = probe.value().port();
        // The app already exists by now, as fixture members are built before `SetUp`. The port
        // therefore has to be read when the bridge starts, not when the app is made.
        set_agent_bridge_port_for_tests(port);
    }
    // The port setting lives outside the fixture and would carry over into later tests in the same
    // process.
    void TearDown() override { set_agent_bridge_port_for_tests(agent::DEFAULT_AGENT_PORT); }
    fs::path package() const { return extensions() / "quellmar.agent-mcp"; }
};

TEST_F(AgentMcpPackage, RemovalClosesThePortAndRevokesTheCode) {
    app.packages().install(FeaturePackageId::AgentMcp, AppPackageRoads(app));
    // The later checks expect the bridge to be gone, which would prove nothing if it had never
    // run. The status is printed to show why it did not start.
    ASSERT_TRUE(app.agent().running()) << app.packages()[FeaturePackageId::AgentMcp].status;
    ASSERT_TRUE(fs::exists(package() / "connection.json"));
    // Shows that the port accepts connections now, so the refusal after the removal is the
    // removal's doing.
    EXPECT_TRUE(platform::connect_loopback(port).ok());

    app.packages().remove(FeaturePackageId::AgentMcp, AppPackageRoads(app));
    EXPECT_FALSE(app.packages().installed(FeaturePackageId::AgentMcp));
    EXPECT_FALSE(app.agent().state().bridge);
    EXPECT_FALSE(app.agent().state().pairing);
    EXPECT_FALSE(platform::connect_loopback(port).ok());
    EXPECT_FALSE(fs::exists(package()));
    expect_reported(FeaturePackageId::AgentMcp,
                    "Agent MCP package removed; the local MCP port and the old access code are revoked.",
                    activity::LogLevel::Success);
}

TEST_F(AgentMcpPackage, RemovalWithoutTheConnectionFileSucceedsAndAFailedOneStillStopsTheBridge) {
    app.packages().install(FeaturePackageId::AgentMcp, AppPackageRoads(app));
    ASSERT_TRUE(app.agent().running());
    // Only the connection file is missing; the record stays. Removal has to treat a file that is
    // already gone as deleted.
    fs::remove(package() / "connection.json");
    app.packages().remove(FeaturePackageId::AgentMcp, AppPackageRoads(app));
    EXPECT_FALSE(app.packages().installed(FeaturePackageId::AgentMcp));
    EXPECT_FALSE(fs::exists(package()));

    // A folder in place of the connection file cannot be deleted: the record stays, but the
    // bridge and the code are gone all the same.
    app.packages().install(FeaturePackageId::AgentMcp, AppPackageRoads(app));
    ASSERT_TRUE(app.agent().running());
    fs::remove(package() / "connection.json");
    // The inner folder matters: an empty folder in the file's place could be deleted like a file,
    // and the removal would not fail.
    fs::create_directories(package() / "connection.json" / "inside");
    app.packages().remove(FeaturePackageId::AgentMcp, AppPackageRoads(app));
    EXPECT_TRUE(app.packages().installed(FeaturePackageId::AgentMcp));
    EXPECT_FALSE(app.agent().state().bridge);
    EXPECT_FALSE(app.agent().state().pairing);
    // The record outlives the failure, so a restart still finds the package installed. This
    // differs from the MCU Debug case above, where the record is already deleted when the folder
    // turns out not to be empty.
    EXPECT_TRUE(fs::exists(record("quellmar.agent-mcp")));
    EXPECT_EQ(app.packages()[FeaturePackageId::AgentMcp].status.rfind(
                  "Agent MCP package removal failed: extension installation state could not be written: ", 0),
              0u);
}

}  // namespace
}  // namespace qv::app
