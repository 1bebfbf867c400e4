// Board control, the CPU package and the debug-port commands refuse in their fixed order, and a
// refused command changes nothing but the status texts the CPU package commands answer with.
#include "app/main_app.h"
#include "support/controller_state.h"

#include "app/agent/agent_controller.h"
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "platform/clock.h"
#include "platform/usb_devices.h"
#include "support/cable_holders.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv::app;
namespace command = qv::agent::command;
using qv::agent::AgentCommand;
using qv::backends::AdapterDescriptor;
using qv::backends::AdapterKind;
using qv::backends::ChainDevice;
using qv::backends::ChainScanReport;
using qv::test::TempFolder;

namespace {

// Puts a fresh MainApp into a chosen blocked state, runs one agent command and compares status,
// error code and message with the expected refusal. For board control, set_up_de1 builds the state
// that passes every check and a table row then breaks parts of it, so the reply shows which check
// spoke first. The CPU and debug-port tests start from an app with no adapter set up and change
// package flags or the cable holder instead. Cable leases and the USB devices root live outside
// the rig, so the test itself has to keep or reset them.
struct AgentRig {
    TempFolder dir;
    // Initialised after dir, whose path it needs; swapping the two members would read dir before
    // it is built.
    MainApp app = make_app(dir.path());

    static MainApp make_app(const std::filesystem::path& folder) {
        StartupInputs in;
        in.per_user_folder = folder;
        return MainApp::create(in);
    }
    qv::agent::http::AgentReply execute(AgentCommand command) {
        return app.agent().execute(std::move(command), qv::platform::monotonic_now() + std::chrono::seconds(10));
    }
    // Compared before and after a command to show that a refusal logged nothing.
    std::size_t log_size() const { return app.services().activity().activity_log.entries.size(); }
};

// Joins both parts into one string, such as "409 jtag_busy". A reply without an error member, as
// on success, gives "200 -".
std::string code_of(const qv::agent::http::AgentReply& reply) {
    return std::to_string(reply.status) + " " + reply.body.value("error", std::string("-"));
}

// Used for the listed entry and for the connected adapter, so the two start out equal in every
// field. Changing one field of one copy is then enough to break the match.
AdapterDescriptor usb_blaster_ii() {
    AdapterDescriptor adapter;
    adapter.name = "DE-SoC";
    adapter.serial_number = "1-3";
    adapter.vid = 0x09FB;
    adapter.pid = 0x6010;
    adapter.port = 3;
    adapter.kind = AdapterKind::UsbBlaster;
    return adapter;
}

// A DE1-SoC connected through its USB-Blaster II, selected and identified: every check passes.
void set_up_de1(MainApp& app) {
    AdapterDescriptor ftdi;
    ftdi.name = "C232HM";
    ftdi.kind = AdapterKind::FtdiMpsse;
    ftdi.vid = 0x0403;
    ftdi.pid = 0x6014;
    // The rows rely on these positions: index 0 is the FTDI cable, index 1 the USB-Blaster II, and
    // index 2 is one past the end.
    qv::test::adapters_state(app).adapters = {ftdi, usb_blaster_ii()};
    qv::test::adapters_state(app).selected_adapter = 1;
    qv::test::adapters_state(app).connected_adapter = usb_blaster_ii();
    ChainScanReport chain;
    // The HPS sits at index 0 and the FPGA at index 1. The identification check depends on this
    // order, as the row that swaps them shows.
    chain.devices = {ChainDevice{"4BA00477", "SOCVHPS", 1, true}, ChainDevice{"02D120DD", "5CSEMA5", 2, false}};
    chain.capture_target = 1;
    chain.cable = "DE-SoC [1-3]";
    qv::test::adapters_state(app).chain_report = chain;
}

// The DE1-SoC chain as the FTDI cable reads it: the FPGA at the TDO end comes out first.
ChainScanReport de1_read_through_ftdi() {
    qv::backends::ftdi_mpsse::IdcodeScanBytes bytes;
    // Just the first eight bytes are overwritten below. The rest stays at all ones, which is no
    // valid IDCODE, so the buffer holds two devices.
    bytes.fill(0xFF);
    const std::uint32_t words[] = {0x02D120DD, 0x4BA00477};
    // Each word is stored lowest byte first: 0x02D120DD becomes DD 20 D1 02 in bytes 0 to 3, and
    // 0x4BA00477 becomes 77 04 A0 4B in bytes 4 to 7.
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
    return qv::backends::ftdi_mpsse::decode_ftdi_idcodes(bytes).value();
}

}  // namespace

// Rows with two faults fix the order of the checks. The first is both busy and disconnected and
// must answer jtag_busy; the second has neither connection nor chain report and must answer
// not_connected.
TEST(BoardControlCommand, RefusesInOrderBeforeAnythingReachesTheBoard) {
    // Lives outside the table so that a lease taken inside a row's lambda is still held when the
    // command runs. The second row that takes a lease replaces the first one's token.
    qv::backends::CableLeaseToken relay;
    const struct {
        const char* what;
        std::function<void(MainApp&)> change;
        const char* reply;
        const char* message;
    } cases[] = {
        {"busy before the connection is looked at",
         [](MainApp& app) {
             qv::test::hold_cable(app, qv::backends::CableHolder::Capture);
             qv::test::adapters_state(app).connected_adapter.reset();
         },
         "409 jtag_busy", "Stop capture and wait for scan/load/save/CPU operations before DE1 control."},
        {"not connected", [](MainApp& app) { qv::test::adapters_state(app).connected_adapter.reset(); qv::test::adapters_state(app).chain_report.reset(); },
         "409 not_connected", "Connect the selected USB-Blaster II first."},
        {"selection moved", [](MainApp& app) { qv::test::adapters_state(app).selected_adapter = 0; }, "409 adapter_binding_changed",
         "Connected and selected adapter metadata do not match."},
        {"selection beyond the list", [](MainApp& app) { qv::test::adapters_state(app).selected_adapter = 2; }, "409 adapter_binding_changed",
         "Connected and selected adapter metadata do not match."},
        {"no selection", [](MainApp& app) { qv::test::adapters_state(app).selected_adapter.reset(); }, "409 adapter_binding_changed",
         "Connected and selected adapter metadata do not match."},
        {"listed entry differs in one field", [](MainApp& app) { qv::test::adapters_state(app).adapters[1].port = 4; },
         "409 adapter_binding_changed", "Connected and selected adapter metadata do not match."},
        {"no identification", [](MainApp& app) { qv::test::adapters_state(app).chain_report.reset(); }, "409 de1_preflight_required",
         "Complete exact HPS 4BA00477 / FPGA 02D120DD device-2 preflight before control."},
        {"devices swapped",
         [](MainApp& app) { std::swap(qv::test::adapters_state(app).chain_report->devices[0], qv::test::adapters_state(app).chain_report->devices[1]); },
         "409 de1_preflight_required", "Complete exact HPS 4BA00477 / FPGA 02D120DD device-2 preflight before control."},
        {"not a USB-Blaster II",
         [](MainApp& app) {
             // Both copies change together. Changing one alone would stop at the earlier
             // comparison of the listed and the connected adapter, and the kind would never be
             // judged.
             qv::test::adapters_state(app).adapters[1].kind = AdapterKind::FtdiMpsse;
             qv::test::adapters_state(app).connected_adapter->kind = AdapterKind::FtdiMpsse;
         },
         "409 de1_adapter_rejected", "DE1 control requires the selected USB-Blaster II 09FB:6010."},
        // The board seen through its FT2232H is the DE1-SoC, but no preflight through that cable can pass.
        {"the DE1-SoC read through the FT2232H",
         [](MainApp& app) {
             // Selection, connected adapter and chain report all move to the FTDI cable, so the
             // binding check passes. The refusal is then about the adapter, not about the
             // preflight.
             auto& adapters = qv::test::adapters_state(app);
             adapters.selected_adapter = 0;
             adapters.connected_adapter = adapters.adapters[0];
             adapters.chain_report = de1_read_through_ftdi();
         },
         "409 de1_adapter_rejected", "DE1 control requires the selected USB-Blaster II 09FB:6010."},
        {"no cable name", [](MainApp& app) { qv::test::adapters_state(app).chain_report->cable.reset(); }, "409 de1_adapter_rejected",
         "DE1 control requires an exact completed preflight cable name."},
        {"the HPS relay holds the cable",
         [&relay](MainApp& app) { relay = qv::test::lease_for(app, qv::backends::CableHolder::HpsRelay); },
         "409 jtag_busy",
         "Stop capture and wait for scan/load/save/CPU operations before DE1 control. The JTAG cable is in use by the "
         "HPS debug-port relay."},
        {"an MCU session holds the cable",
         [&relay](MainApp& app) { relay = qv::test::lease_for(app, qv::backends::CableHolder::McuDebug); },
         "409 jtag_busy",
         "Stop capture and wait for scan/load/save/CPU operations before DE1 control. The JTAG cable is in use by the "
         "MCU debug session."},
        // Every check passes and the run starts; it finds no USB-Blaster II on the (empty) bus.
        {"every check passes",
         [](MainApp&) { qv::platform::set_usb_devices_root_for_tests(qv::test::fresh_test_dir("de1-no-usb")); },
         "500 de1_control_failed_outcome_may_be_unknown", "Selected USB-Blaster II is absent."},
    };
    // A new rig per row keeps one row's damage from reaching the next.
    for (const auto& c : cases) {
        AgentRig rig;
        set_up_de1(rig.app);
        c.change(rig.app);
        // Counted after the row's change, so entries made by the setup are not blamed on the
        // command.
        const std::size_t logged = rig.log_size();
        const auto reply = rig.execute(command::De1Control{});
        EXPECT_EQ(code_of(reply), c.reply) << c.what;
        EXPECT_EQ(reply.body.value("message", std::string()), c.message) << c.what;
        EXPECT_EQ(rig.log_size(), logged) << c.what;
        // Holds for the last row as well: its run starts and fails with 500, but nothing is
        // pending once execute has returned.
        EXPECT_FALSE(rig.app.board_control().session().pending) << c.what;
    }
    // The last row's root would outlive its rig, so it is cleared for tests that run later in this
    // process.
    qv::platform::set_usb_devices_root_for_tests({});
}

TEST(CpuPackageCommands, AnswerWithTheStatusTextTheyJustSet) {
    AgentRig rig;
    // A reference to the live state, so each check below sees the text as the latest command left
    // it.
    const auto& cpu = rig.app.cpu().state();

    auto reply = rig.execute(command::CpuReadId{});
    EXPECT_EQ(code_of(reply), "409 cpu_id_discovery_not_started");
    EXPECT_EQ(reply.body["message"], "CPU Boundary I/O is not available in this release.");
    EXPECT_EQ(cpu.cpu_status, "CPU Boundary I/O is not available in this release.");

    // The package is not installed yet, so this reaches the install refusal. The next step
    // installs it to get past that check.
    reply = rig.execute(command::CpuStartWaveform{});
    EXPECT_EQ(code_of(reply), "409 cpu_waveform_not_started");
    EXPECT_EQ(reply.body["message"], "CPU waveform not started: install the CPU Boundary I/O package from Packages first.");
    EXPECT_EQ(cpu.cpu_waveform_status, reply.body["message"]);

    // A waveform job that already runs was not started by this request: still a refusal.
    rig.app.packages()[FeaturePackageId::CpuBoundaryIo].installed = true;
    qv::test::hold_cable(rig.app, qv::backends::CableHolder::CpuWaveform);
    reply = rig.execute(command::CpuStartWaveform{});
    EXPECT_EQ(code_of(reply), "409 cpu_waveform_not_started");
    EXPECT_EQ(reply.body["message"], "CPU waveform not started: another hardware or CPU validation task is running.");

    // The stop must find no waveform, so the holder set above has to go first.
    qv::test::free_cable(rig.app);
    // A copy, not a reference, since the comparison below needs the old text. Unlike the two
    // commands above, a refused stop answers without rewriting the status.
    const std::string before = cpu.cpu_waveform_status;
    reply = rig.execute(command::CpuStopWaveform{});
    EXPECT_EQ(code_of(reply), "409 cpu_waveform_not_running");
    EXPECT_EQ(reply.body["message"], "The CPU package waveform is not running.");
    EXPECT_EQ(cpu.cpu_waveform_status, before);
}

// Each command runs twice on one rig, before and after installation, so the package check is shown
// to come ahead of whatever refuses it next.
TEST(DebugPortCommands, RefuseUntilTheirPackageIsInstalled) {
    const std::string mcu_missing = "409 mcu_debug_not_installed";
    const std::string cpu_missing = "409 cpu_debug_not_installed";
    const struct {
        AgentCommand command;
        std::string without_package;
        std::string with_package;
    } cases[] = {
        {command::McuStatus{}, mcu_missing, "200 -"},
        // Without a session the address is never looked at.
        {command::McuReadMemory{"0x20000001", 300}, mcu_missing, "409 mcu_not_connected"},
        {command::CpuDebugStatus{}, cpu_missing, "200 -"},
        // No chain has been read, so the read is refused.
        {command::CpuDebugRead{}, cpu_missing, "409 cpu_debug_read_blocked"},
    };
    for (const auto& c : cases) {
        AgentRig rig;
        const std::string name(qv::agent::command_name(c.command));
        EXPECT_EQ(code_of(rig.execute(c.command)), c.without_package) << name;
        // Both packages are installed whichever one the row needs, which keeps the table free of a
        // package column.
        rig.app.packages()[FeaturePackageId::McuDebug].installed = true;
        rig.app.packages()[FeaturePackageId::CpuDebug].installed = true;
        EXPECT_EQ(code_of(rig.execute(c.command)), c.with_package) << name;
    }
    // The table compares codes only; the texts are checked here on a rig with neither package
    // installed.
    AgentRig rig;
    EXPECT_EQ(rig.execute(command::McuStatus{}).body["message"], "Install the MCU Debug package in Extensions first.");
    EXPECT_EQ(rig.execute(command::CpuDebugRead{}).body["message"], "Install the CPU Debug package in Extensions first.");
    rig.app.packages()[FeaturePackageId::McuDebug].installed = true;
    EXPECT_EQ(rig.execute(command::McuReadMemory{}).body["message"],
              "No MCU is connected. Ask the operator to connect in the MCU tab (it halts the CPU briefly).");
}
