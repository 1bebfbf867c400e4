// The FTDI path end to end: the simulated libftd2xx.so is bound through the normal library
// search (the test runs with its folder first on LD_LIBRARY_PATH), the USB tree is a generated
// sysfs root, and every call goes through the same code the program uses.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "backends/adapter_connection.h"
#include "backends/adapter_enumeration.h"
#include "backends/adapter_kinds.h"
#include "backends/backend.h"
#include "backends/chain_read_job.h"
#include "backends/environment_check.h"
#include "backends/ftdi_mpsse/backend.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "backends/openocd_jtag/backend.h"
#include "platform/process.h"
#include "support/simulated_probe.h"
#include "platform/temp_dir.h"
#include "platform/usb_devices.h"

namespace qv::hardware {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Takes simulated FTDI adapters through discovery, connection, chain reading and failure, using
// JSON scenarios as the hardware. The fixture copies a scenario into a private folder, names that
// copy in an environment variable and writes the same devices as a sysfs tree, so both views of
// the hardware agree. Most tests then connect through an AdapterState, which holds the adapter
// list, the selection and the open link, and read the chain over that link. A scenario must be in
// place before adapters are enumerated or connected. The variable and the sysfs root belong to the
// whole process, so teardown resets them.
const fs::path kScenarios = QV_SIM_SCENARIOS_DIR;

class SimulatedFtdi : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so a library that cannot be
    // loaded shows up here with its reason and not as a string of failed connects.
    void SetUp() override {
        auto driver = backends::ftdi_mpsse::check_ftdi_driver();
        ASSERT_TRUE(driver.ok()) << "the simulated libftd2xx.so must be on LD_LIBRARY_PATH: "
                                 << backends::ftdi_mpsse::ftdi_driver_error_text(driver.error());
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok()) << base.error();
        auto dir = platform::make_private_dir(*base, "ftdi-sim-");
        ASSERT_TRUE(dir.ok()) << dir.error();
        dir_ = *dir;
    }
    void TearDown() override {
        // The variable and the sysfs root are reset before the folder is deleted; otherwise the
        // next test in this process could start with both naming files that are gone.
        unsetenv("QV_SIM_SCENARIO");
        platform::set_usb_devices_root_for_tests({});
        fs::remove_all(dir_);
    }

    // Uses a shipped scenario, optionally changed, and writes its USB devices as a sysfs tree.
    void use_scenario(const std::string& name, const std::function<void(json&)>& change = {}) {
        json doc = json::parse(std::ifstream(kScenarios / name));
        // Device descriptions point at files relative to the scenario folder.
        for (auto& [chain_name, chain] : doc["chains"].items()) {
            for (auto& device : chain["devices"]) {
                if (device.contains("bsdl")) {
                    // The changed copy is written to another folder, where a relative path would
                    // lead nowhere, so it is made absolute first. A path that is already absolute
                    // survives, because operator/ then drops its left side.
                    device["bsdl"] = fs::weakly_canonical(kScenarios / device["bsdl"].get<std::string>()).string();
                }
            }
        }
        // Runs after the paths are resolved and before anything is written, so one change reaches
        // both the simulator's copy and the sysfs tree. An empty function tests false and is
        // skipped.
        if (change) change(doc);
        const fs::path path = dir_ / name;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the variable names it.
        std::ofstream(path) << doc.dump(1);
        // The last argument allows overwriting, which lets a test call use_scenario again to swap
        // the hardware halfway through.
        setenv("QV_SIM_SCENARIO", path.c_str(), 1);

        const fs::path root = dir_ / "sysfs";
        fs::create_directories(root);
        for (const char* list : {"ftdi", "usb"}) {
            // A scenario may leave out either list; the other still gets its nodes.
            if (!doc.contains(list)) continue;
            for (const json& device : doc[list]) {
                const fs::path node = root / device["busid"].get<std::string>();
                fs::create_directories(node);
                // Brings an id to the four lower-case hex digits sysfs uses. Base 16 accepts the
                // text with or without a 0x prefix: "0x403" parses to 1027 and is written as
                // "0403".
                const auto hex4 = [](const json& v) {
                    char text[8];
                    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(std::stoul(v.get<std::string>(), nullptr, 16)));
                    return std::string(text);
                };
                std::ofstream(node / "idVendor") << hex4(device["vid"]) << "\n";
                std::ofstream(node / "idProduct") << hex4(device["pid"]) << "\n";
                // A USB device without a serial number has no such file in sysfs, so none is
                // written, not even an empty one.
                if (device.contains("serial")) std::ofstream(node / "serial") << device["serial"].get<std::string>() << "\n";
                std::ofstream(node / "busnum") << device["busnum"].get<int>() << "\n";
                std::ofstream(node / "devnum") << device["devnum"].get<int>() << "\n";
            }
        }
        platform::set_usb_devices_root_for_tests(root);
    }

    // Connects the first FTDI-family adapter at the given TCK.
    Result<std::string, backends::ConnectError> connect_first(backends::AdapterState& state, std::uint32_t tck_hz) {
        // The selection is an index into state.adapters, so the list is refreshed first and the
        // old index dropped before the search. The loop stops at the first match; with no
        // FTDI-family adapter the selection stays empty and connect_adapter gets to answer for
        // that.
        refresh_adapters(state);
        state.selected_adapter.reset();
        for (std::size_t i = 0; i < state.adapters.size() && !state.selected_adapter; ++i) {
            if (backends::is_ftdi_family(state.adapters[i].kind)) state.selected_adapter = i;
        }
        return connect_adapter(state, tck_hz);
    }

    // The open handle of a connected FTDI link.
    static const backends::ftdi_mpsse::FtdiConnection& connection_of(const backends::LinkPtr& link) {
        // The returned reference points into the backend the link owns, so it must not be used
        // once the link is dropped, moved away and destroyed, or disconnected.
        const auto* ftdi = dynamic_cast<const backends::ftdi_mpsse::FtdiBackend*>(link.get());
        EXPECT_NE(ftdi, nullptr) << "not an FTDI link";
        return ftdi->connection();
    }

    // Scans directly on the open handle at the connection's current clock, without a chain job, so
    // the link stays in the state. The clock in the result is the one the last attempt used, which
    // can be lower than the one passed in.
    backends::ftdi_mpsse::FtdiIdcodeCheck read_chain(backends::AdapterState& state) {
        const backends::ftdi_mpsse::FtdiConnection& connection = connection_of(state.link);
        return backends::ftdi_mpsse::ftdi_idcode_check(connection.api(), connection.handle(), connection.tck_hz());
    }

    // Holds the scenario copy, the sysfs tree and any stub programs a test adds; teardown removes
    // it with everything inside.
    fs::path dir_;
};

TEST_F(SimulatedFtdi, DiscoveryAndConnectOfAnFt2232h) {
    use_scenario("ft2232h_single_tap.json");
    const auto adapters = backends::enumerate_adapters();
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0], (backends::AdapterDescriptor{"Dual RS232-HS A", "FT6A1BA", 0x0403, 0x6010, 0, 0, backends::AdapterKind::FtdiMpsse}));
    EXPECT_EQ(adapters[0].serialize()["kind"], "ftdi_mpsse");
    EXPECT_EQ(adapters[1].kind, backends::AdapterKind::UsbBlaster);
    EXPECT_EQ(adapters[1].bus, 2);
    EXPECT_EQ(adapters[1].port, 4);

    backends::AdapterState state;
    const auto outcome = connect_first(state, 6'000'000);
    ASSERT_TRUE(outcome.ok()) << outcome.error().message();
    EXPECT_EQ(outcome.value(), "Connected to Dual RS232-HS A at 6.000 MHz");
    EXPECT_FALSE(state.link->reads_chain_when_connected());
    // The clock reported is the one the divisor really gives. Here 30 MHz / (4 + 1) is exactly 6
    // MHz, so request and result agree; a request for 7 MHz would also end at 6 MHz.
    EXPECT_EQ(connection_of(state.link).tck_hz(), 6'000'000u);
    EXPECT_EQ(state.ftdi_driver_problem, std::nullopt);

    // The cable is found by vendor and product id while it stays plugged in.
    EXPECT_EQ(backends::adapter_presence(*state.connected_adapter, platform::enumerate_usb_devices()),
              backends::AdapterPresence::PresentById);
    EXPECT_EQ(disconnect_adapter(state).value(), "USB adapter disconnected.");
    EXPECT_FALSE(state.link);
}

// The backend factory for every adapter kind: FTDI-family cables are opened and set up (here the
// simulated FT2232H), tool-managed cables are only recorded; an FTDI cable that is gone is refused.
TEST_F(SimulatedFtdi, EveryAdapterKindConnectsThroughItsBackend) {
    use_scenario("ft2232h_single_tap.json");
    using backends::AdapterKind;
    using backends::BackendFamily;
    // What one adapter kind must produce once connected: its backend family, the exact message,
    // and whether connecting already reads the chain.
    struct Case {
        AdapterKind kind;
        const char* name;
        BackendFamily family;
        std::string message;
        bool reads_chain_when_connected;
    };
    const Case cases[] = {
        {AdapterKind::FtdiMpsse, "Dual RS232-HS A", BackendFamily::FtdiMpsse, "Connected to Dual RS232-HS A at 6.000 MHz", false},
        {AdapterKind::Lattice, "Lattice FTUSB Interface Cable A", BackendFamily::FtdiMpsse,
         "Connected to Lattice FTUSB Interface Cable A at 6.000 MHz", false},
        {AdapterKind::UsbBlaster, "USB-Blaster", BackendFamily::Quartus,
         "Connected to USB-Blaster [FT6A1BA]. Quartus will provide JTAG access.", true},
        {AdapterKind::XilinxVivado, "Digilent USB Device", BackendFamily::Vivado,
         "Connected to Digilent USB Device [FT6A1BA]. Vivado hw_server will provide JTAG access.", false},
    };
    // Four rows plus OpenOcd, which the loop skips, must cover the whole table of kinds. A new
    // kind fails here until it gets a row or a test of its own.
    ASSERT_EQ(std::size(cases) + 1, backends::adapter_kind_records().size());
    for (const backends::AdapterKindRecord& record : backends::adapter_kind_records()) {
        const AdapterKind kind = record.kind;
        if (kind == AdapterKind::OpenOcd) continue;  // below, over a remote_bitbang server
        // Rows are matched by kind and not by position, so the two tables may list the kinds in
        // different orders.
        const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& x) { return x.kind == kind; });
        ASSERT_NE(c, std::end(cases)) << backends::adapter_kind_text(kind);
        SCOPED_TRACE(c->name);
        // Serial number and USB ids stay the same for each row; only the name and kind vary, so it
        // is the kind that has to lead to the expected family.
        const backends::AdapterDescriptor adapter{c->name, "FT6A1BA", 0x0403, 0x6010, 0, 0, kind};
        auto link = backends::connect_backend(adapter, 6'000'000);
        ASSERT_TRUE(link.ok()) << link.error().message();
        EXPECT_EQ(link.value()->family(), c->family);
        EXPECT_EQ(link.value()->adapter(), adapter);
        EXPECT_EQ(link.value()->connected_message(), c->message);
        EXPECT_EQ(link.value()->reads_chain_when_connected(), c->reads_chain_when_connected);
        // Dropping the link closes an opened device, so the next kind can open it again.
    }
    // Both FTDI-family kinds must look the channel up again when connecting and refuse a
    // descriptor that no longer matches, with a message that tells the user to refresh.
    for (const AdapterKind kind : {AdapterKind::FtdiMpsse, AdapterKind::Lattice}) {
        const backends::AdapterDescriptor gone{"FT232H", "FT9", 0x0403, 0x6014, 0, 0, kind};
        auto refused = backends::connect_backend(gone, 6'000'000);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().code(), "ftdi_channel_gone");
        EXPECT_EQ(refused.error().message(),
                  "Selected FTDI channel FT232H [FT9] is no longer uniquely available. Refresh USB adapters and reconnect.");
    }
}

// Needs no simulated FTDI driver, so it runs outside the fixture. The refusal comes first and
// needs no OpenOCD either; it is therefore checked even where the rest is skipped.
TEST(OpenOcdKind, ConnectsThroughItsBackendOnceItKnowsHowToReachTheAdapter) {
    // An FTDI board OpenOCD drives is refused until its interface file is chosen.
    const backends::AdapterDescriptor board{"Dual RS232-HS", "FT8ZQ1B", 0x0403, 0x6010, 1, 4, backends::AdapterKind::OpenOcd};
    auto refused = backends::connect_backend(board, 6'000'000);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code(), "openocd_interface_unchosen");

    if (!platform::find_program("openocd")) GTEST_SKIP() << "openocd is not installed (scripts/install-deps.sh)";
    // Declared before the link, so it is destroyed after it: the server is still there while the
    // link shuts down.
    test::SimulatedProbe probe(kScenarios / "single_tap_remote_bitbang.json");
    ASSERT_TRUE(probe.ready());
    const auto server = backends::openocd_jtag::remote_bitbang_adapter("127.0.0.1:" + probe.port());
    ASSERT_TRUE(server);
    auto link = backends::connect_backend(*server, 6'000'000);
    ASSERT_TRUE(link.ok()) << link.error().message();
    EXPECT_EQ(link.value()->family(), backends::BackendFamily::OpenOcd);
    EXPECT_EQ(link.value()->adapter(), *server);
    EXPECT_EQ(link.value()->connected_message(),
              "Connected to OpenOCD remote_bitbang 127.0.0.1:" + probe.port() + " through OpenOCD; the adapter sets its own TCK");
    EXPECT_FALSE(link.value()->reads_chain_when_connected());
}

TEST_F(SimulatedFtdi, SingleTapChainPassesTheVerdict) {
    use_scenario("ft2232h_single_tap.json");
    backends::AdapterState state;
    ASSERT_TRUE(connect_first(state, 6'000'000).ok());
    const backends::ftdi_mpsse::FtdiIdcodeCheck check = read_chain(state);
    ASSERT_TRUE(check.result.ok()) << check.result.error();
    ASSERT_EQ(check.result->devices.size(), 1u);
    EXPECT_EQ(check.result->devices[0].idcode, "02D120DD");
    // Bytes arrive least significant first, so DD 20 D1 02 reads as 02D120DD. The FF bytes after
    // it are TDO idling high past the last TAP.
    EXPECT_TRUE(check.result->raw_output.starts_with("DD 20 D1 02 FF FF"));
    EXPECT_EQ(check.tck_hz, 6'000'000u);
    // No note means the first scan succeeded, which fits the clock still being the one requested.
    EXPECT_EQ(check.recovery_note, std::nullopt);
}

TEST_F(SimulatedFtdi, De1SocChainGivesBothTaps) {
    use_scenario("de1_soc.json");
    backends::AdapterState state;
    ASSERT_TRUE(connect_first(state, 6'000'000).ok());
    const backends::ftdi_mpsse::FtdiIdcodeCheck check = read_chain(state);
    ASSERT_TRUE(check.result.ok()) << check.result.error();
    const auto& devices = check.result->devices;
    ASSERT_EQ(devices.size(), 2u);
    // The order of the fake jtagconfig's listing of the same board: the HPS debug port first.
    EXPECT_EQ(devices, (std::vector<backends::ChainDevice>{{"4BA00477", "SOCVHPS", 1, true},
                                                           {"02D120DD", "Unknown FTDI JTAG device", 2, false}}));
    // The capture target is an index from zero, while the devices number themselves from one:
    // index 1 is the FPGA, listed as device 2.
    EXPECT_EQ(check.result->capture_target, 1u);
}

TEST_F(SimulatedFtdi, BypassOnlyTapAndStuckTdo) {
    use_scenario("bypass_only_tap.json");
    backends::AdapterState state;
    ASSERT_TRUE(connect_first(state, 6'000'000).ok());
    backends::ftdi_mpsse::FtdiIdcodeCheck check = read_chain(state);
    ASSERT_TRUE(check.result.ok()) << check.result.error();
    EXPECT_EQ(check.result->devices.size(), 1u);
    // A connected link keeps the device open, so it is closed before the hardware is swapped and
    // connected again.
    ASSERT_TRUE(disconnect_adapter(state).ok());

    use_scenario("broken_chain.json");
    ASSERT_TRUE(connect_first(state, 6'000'000).ok());
    check = read_chain(state);
    // A scan is 32 bytes, room for eight 32-bit IDCODEs. TDO stuck low turns all of them to zero,
    // and the error quotes the bytes of both attempts.
    const std::string zeros = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
    EXPECT_EQ(check.result.error(),
              "No valid JTAG IDCODE at 6.000 MHz or recovery TCK 3.000 MHz. Check target power, the selected cable "
              "channel, TDO/TMS/TCK wiring, and TAP reset. Initial scan: No valid JTAG IDCODE was returned by the FTDI "
              "chain: " + zeros + ". Recovery scan: No valid JTAG IDCODE was returned by the FTDI chain: " + zeros);
    // Even a failed check reports the clock of its last attempt, here the recovery clock and not
    // the 6 MHz it started from.
    EXPECT_EQ(check.tck_hz, 3'000'000u);
    ASSERT_TRUE(disconnect_adapter(state).ok());

    // At 3 MHz or below no second attempt is made.
    ASSERT_TRUE(connect_first(state, 3'000'000).ok());
    check = read_chain(state);
    EXPECT_TRUE(check.result.error().starts_with("No valid JTAG IDCODE at 3.000 MHz. Check target power"));
}

TEST_F(SimulatedFtdi, ScanRecoversAtThreeMegahertz) {
    // The fault makes the chain unreadable at 6 MHz but readable at 3 MHz, so the first scan has
    // to fail and the recovery scan has to succeed.
    use_scenario("ft2232h_single_tap.json", [](json& doc) { doc["ftdi"][0]["faults"]["max_tck_hz"] = 3'000'000; });
    backends::AdapterState state;
    ASSERT_TRUE(connect_first(state, 6'000'000).ok());

    // The chain job takes the link and hands it back with the clock it ended on.
    auto job = backends::ChainJob::start(std::move(state.link), {});
    ASSERT_TRUE(job.ok()) << job.error().reason;
    platform::TryRecv<backends::ChainReadMessage> message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls until a message arrives, the job's side disconnects or 20 seconds pass, so a hung job
    // cannot hang the test. Only the first outcome satisfies the assertion after the loop.
    while (!(message = job->try_take()).has_value() && !message.disconnected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(message.has_value());
    const backends::ChainReadResult& scan = message->read;
    ASSERT_TRUE(scan.result.ok()) << scan.result.error().message();
    EXPECT_EQ(scan.result->devices.size(), 1u);
    ASSERT_TRUE(message->link);
    // The link was moved into the job, so it is checked on the message and not on the state.
    // Recovery has to lower the clock of the connection itself, or later work on this link would
    // run at the speed that failed.
    EXPECT_EQ(connection_of(message->link).tck_hz(), 3'000'000u);
    EXPECT_EQ(scan.note, "FTDI IDCODE scan recovered after lowering TCK from 6.000 MHz to 3.000 MHz.");
}

TEST_F(SimulatedFtdi, ConnectFailuresLeaveNothingOpen) {
    const std::string kPermissionDenied =
        "Permission to open the FTDI adapter was denied: this user may not open the USB device. Install the udev rule "
        "file /usr/lib/udev/rules.d/70-quellmar-vorn.rules, which grants it, then unplug the cable and plug it in again.";
    // One injected fault: the key under the device's "faults", the value stored there and the
    // exact error the connect must report.
    struct Case {
        const char* fault;
        json value;
        std::string error;
    };
    // The two sync_reply rows separate a wrong answer from a short one: 00 FA has the expected
    // length but not the expected FA AA, while a lone FA counts as no response at all.
    const Case cases[] = {
        {"sync_reply", json::array({0x00, 0xFA}), "MPSSE synchronization returned 00 FA; expected FA AA"},
        {"sync_reply", json::array({0xFA}), "MPSSE synchronization response was not received"},
        {"opens_as", json{{"serial", "FT0THER"}},
         "Opened FTDI channel changed after enumeration; no MPSSE configuration issued"},
        {"status", json{{"FT_SetBitMode", json{{"status", 4}}}}, "Unable to enter MPSSE mode"},
        {"status", json{{"FT_Purge", json{{"status", 4}}}}, "Unable to clear FTDI buffers before MPSSE initialization"},
        {"status", json{{"FT_Open", json{{"status", 2}}}}, "Unable to open FTDI adapter"},
        // The USB open refused for want of permission: the udev rule is named.
        {"open_denied", "EACCES", kPermissionDenied},
        {"open_denied", "EPERM", kPermissionDenied},
    };
    for (const Case& c : cases) {
        use_scenario("ft2232h_single_tap.json", [&](json& doc) { doc["ftdi"][0]["faults"][c.fault] = c.value; });
        // A fresh state for each fault, so the empty adapter and link checked below cannot be left
        // over from an earlier row.
        backends::AdapterState state;
        const auto outcome = connect_first(state, 6'000'000);
        EXPECT_EQ(outcome.error().message(), c.error) << c.fault;
        EXPECT_EQ(state.connected_adapter, std::nullopt);
        EXPECT_FALSE(state.link);
        // The failed attempt closed its handle, so the next one can open the device again.
        use_scenario("ft2232h_single_tap.json");
        // Calls connect_adapter and not connect_first, so the selection made before the failure is
        // used again without a refresh; a failed connect must leave it usable.
        EXPECT_TRUE(connect_adapter(state, 6'000'000).ok()) << c.fault;
    }
}

TEST_F(SimulatedFtdi, DriverLoadFailures) {
    EXPECT_EQ(backends::ftdi_mpsse::load_d2xx_library("libftd2xx-not-installed.so").error().kind, backends::ftdi_mpsse::FtdiDriverError::Kind::NotInstalled);
    // The full path picks the incomplete library over the complete one of the same name on the
    // library path.
    const auto incomplete = backends::ftdi_mpsse::load_d2xx_library(std::string(QV_SIM_D2XX_INCOMPLETE_DIR) + "/libftd2xx.so");
    ASSERT_FALSE(incomplete.ok());
    // The error carries the name of the missing function, which the user's message then repeats.
    EXPECT_EQ(incomplete.error(), (backends::ftdi_mpsse::FtdiDriverError{backends::ftdi_mpsse::FtdiDriverError::Kind::MissingFunction, "FT_GetDeviceInfoList"}));
    EXPECT_EQ(backends::ftdi_mpsse::ftdi_driver_error_text(incomplete.error()),
              "The installed FTDI D2XX driver is too old (FT_GetDeviceInfoList is missing). Update it from "
              "https://ftdichip.com/drivers/d2xx-drivers/");
    EXPECT_EQ(backends::ftdi_mpsse::ftdi_driver_error_text({backends::ftdi_mpsse::FtdiDriverError::Kind::NotInstalled, {}}),
              "FTDI's D2XX driver is not installed (libftd2xx.so is not on the library path). Install it from "
              "https://ftdichip.com/drivers/d2xx-drivers/");
}

TEST_F(SimulatedFtdi, EnvironmentCheckCountsChannelsAndRunsNothing) {
    use_scenario("de1_soc.json");
    // Stand-ins that would leave a mark if anything ran them.
    const fs::path bin = dir_ / "bin";
    fs::create_directories(bin);
    for (const char* tool : {"jtagconfig", "quartus_stp"}) {
        // Each stub would create the file "ran" next to the bin folder if started. The stubs are
        // made executable so that the search accepts them as real tools and the final check for
        // "ran" means something.
        std::ofstream(bin / tool) << "#!/bin/sh\ntouch '" << (dir_ / "ran").string() << "'\n";
        fs::permissions(bin / tool, fs::perms::owner_all);
    }
    backends::tool_session::ToolSearchEnv env;
    // The search path names just the stub folder, so the paths expected in the report are the
    // stubs' and not those of a Quartus installation on this machine.
    env.path = bin.string();
    const backends::EnvironmentCheckReport report = backends::run_environment_check(env);
    ASSERT_EQ(report.lines.size(), 6u);
    EXPECT_TRUE(report.lines[0].starts_with("Platform: linux / "));
    EXPECT_EQ(report.lines[1],
              "FTDI D2XX enumeration succeeded: 1 channel(s). This does not verify driver access for an absent cable.");
    EXPECT_EQ(report.lines[2], "jtagconfig: found " + (bin / "jtagconfig").string() + " (not executed)");
    EXPECT_EQ(report.lines[3], "quartus_stp: found " + (bin / "quartus_stp").string() + " (not executed)");
    EXPECT_TRUE(report.lines[4].starts_with("USB-Blaster: USB driver binding is not verified"));
    EXPECT_TRUE(report.lines[5].starts_with("Lattice-branded cables may require the Lattice driver"));
    EXPECT_EQ(report.ftdi_enumeration_ok, true);
    EXPECT_EQ(report.jtagconfig_found, true);
    EXPECT_FALSE(fs::exists(dir_ / "ran"));

    // A failing D2XX list call must not cut the report short: the failure takes its own line, and
    // the tool lines still follow. The default search environment has no stub folder, so the tools
    // are reported as unavailable.
    use_scenario("de1_soc.json", [](json& doc) { doc["d2xx_list_status"] = 4; });
    const backends::EnvironmentCheckReport failed = backends::run_environment_check(backends::tool_session::ToolSearchEnv{});
    EXPECT_EQ(failed.lines[1], "FTDI D2XX enumeration failed: FtStatus::IO_ERROR. Check the official driver and cable.");
    EXPECT_EQ(failed.lines[2],
              "jtagconfig: unavailable \u2014 Could not find jtagconfig. Install Intel Quartus tools or add its bin64 "
              "directory to PATH.");
    EXPECT_EQ(failed.ftdi_enumeration_ok, false);
    EXPECT_EQ(failed.quartus_stp_found, false);
}

}  // namespace
}  // namespace qv::hardware
