// The CPU Debug read through the agent commands and the frame, on the fake quartus_stp over the
// simulated DE1-SoC chain: refusals in their order, the status document, a read that succeeds
// and one that fails after it.
#include "support/controller_state.h"
#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "backends/ftdi_mpsse/ftdi_idcode_scan.h"
#include "app/roads/app_package_roads.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/clock.h"
#include "support/test_files.h"
#include "support/wait_until.h"
#include "testing/sim_environment.h"

namespace {

using namespace qv::app;
namespace command = qv::agent::command;
using qv::agent::http::AgentReply;

// Polling the controller needs a frame, but no window exists here. Every question gets a fixed or
// empty answer and every window request is ignored.
class NullFrame : public FrameContext {
public:
    std::optional<std::uint64_t> now_unix_ms() const override { return 0; }
    float available_width() const override { return 1200; }
    Rect screen_rect() const override { return {0, 0, 1200, 800}; }
    std::optional<std::uintptr_t> native_window_handle() const override { return std::nullopt; }
    std::optional<Size2> monitor_size() const override { return std::nullopt; }
    std::optional<Rect> window_rect() const override { return std::nullopt; }
    bool close_requested() const override { return false; }
    void cancel_close() override {}
    void close_window() override {}
    void maximise_window() override {}
    void request_repaint_after(std::chrono::milliseconds) override {}
};

// The HPS comes first and the FPGA second, which is the order the read accepts. The cable name is
// left to the caller because a chain without one must be refused.
qv::backends::ChainScanReport de1_chain(std::optional<std::string> cable) {
    qv::backends::ChainScanReport chain;
    chain.devices = {{"4BA00477", "SOCVHPS", 1, true}, {"02D120DD", "5CSEMA5", 2, false}};
    chain.capture_target = 1;
    chain.cable = std::move(cable);
    return chain;
}

// The members are built in this order and `make_app` relies on it: it uses the folder and fills
// `sim`, so both must be declared before `app`. Destruction runs the other way, so the application
// goes before its environment and folder.
struct CpuDebugRig {
    qv::test::TempFolder dir;
    std::optional<qv::sim::SimEnvironment> sim;
    MainApp app = make_app();
    NullFrame frame;

    MainApp make_app() {
        auto env = qv::sim::SimEnvironment::create(qv::sim::built_sim_paths().scenarios_dir / "de1_soc.json", dir.path());
        // A failed setup only leaves `sim` empty, as a constructor can't use a fatal assertion;
        // each test therefore asserts `rig.sim` before anything else.
        if (env) {
            sim.emplace(std::move(*env));
            // Applied before the application is created, so that whatever it looks up at startup
            // already finds the simulated tools.
            sim->apply_to_this_process();
        }
        StartupInputs in;
        in.per_user_folder = dir.path();
        MainApp made = MainApp::create(in);
        // The flag is set directly, without the install action, so that the tests can start at the
        // read itself.
        made.packages()[FeaturePackageId::CpuDebug].installed = true;
        return made;
    }
    AgentReply execute(qv::agent::AgentCommand command) {
        return app.agent().execute(std::move(command), qv::platform::monotonic_now() + std::chrono::seconds(10));
    }
    // The read runs in the background and its end is taken over by polling, as the frame would do.
    // A false result means the wait ran out, so callers have to assert it.
    bool frames_until_read_ends() {
        return qv::test::wait_until([&] {
            app.cpu_debug().poll(frame);
            return !app.cpu_debug().state().read;
        });
    }
};

}  // namespace

// The refusals are checked from the outside in: package not installed, no usable chain, wrong
// cable, busy cable. Only the first one also blocks the status command.
TEST(CpuDebugRead, RefusesUntilInstalledAndUntilTheChainIsTheDe1) {
    CpuDebugRig rig;
    ASSERT_TRUE(rig.sim);
    rig.app.packages()[FeaturePackageId::CpuDebug].installed = false;
    for (qv::agent::AgentCommand c : {qv::agent::AgentCommand(command::CpuDebugStatus{}), qv::agent::AgentCommand(command::CpuDebugRead{})}) {
        const AgentReply reply = rig.execute(c);
        EXPECT_EQ(reply.status, 409);
        EXPECT_EQ(reply.body["error"], "cpu_debug_not_installed");
    }
    rig.app.packages()[FeaturePackageId::CpuDebug].installed = true;
    const std::string no_chain = "Scan the JTAG chain on the Device tab first; it must show the DE1-SoC HPS.";
    AgentReply reply = rig.execute(command::CpuDebugStatus{});
    // The whole body is compared, so an added or missing key fails as well as a wrong value. The
    // message can be pasted into the JSON text because it contains no quotes or backslashes.
    EXPECT_EQ(reply.body, nlohmann::json::parse(R"({"blocked": ")" + no_chain + R"(", "cable": null, "last_error": null,
        "last_read": null, "ok": true, "reading": false,
        "scope": "Read-only: nothing is written and the CPU keeps running.", "target": "DE1-SoC HPS (Cortex-A9), ARM JTAG-DP"})"));
    reply = rig.execute(command::CpuDebugRead{});
    EXPECT_EQ(reply.status, 409);
    EXPECT_EQ(reply.body["error"], "cpu_debug_read_blocked");
    EXPECT_EQ(reply.body["message"], no_chain);

    // A DE1 chain without a cable name, or in the wrong order, is not the DE1-SoC.
    qv::test::adapters_state(rig.app).chain_report = de1_chain(std::nullopt);
    EXPECT_EQ(rig.app.cpu_debug().check_read_allowed(), no_chain);
    auto swapped = de1_chain("DE-SoC [1-3]");
    // Both devices are still present with the right IDs and a named cable; only their order is
    // wrong, and that is enough for a refusal.
    std::swap(swapped.devices[0], swapped.devices[1]);
    qv::test::adapters_state(rig.app).chain_report = swapped;
    EXPECT_EQ(rig.app.cpu_debug().check_read_allowed(), no_chain);

    // The DE1-SoC as the FT2232H reads it is the DE1-SoC: the read names the cable it needs
    // rather than asking for a scan that was just made.
    qv::backends::ftdi_mpsse::IdcodeScanBytes stream;
    // The rest of the stream is all ones, as on a chain with no further devices, so only the two
    // words written below can decode as IDs.
    stream.fill(0xFF);
    const std::uint32_t words[] = {0x02D120DD, 0x4BA00477};  // the FPGA at the TDO end comes out first
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 4; ++b) stream[w * 4 + b] = static_cast<std::uint8_t>(words[w] >> (8 * b));
    // Bytes go in with the lowest first: 0x02D120DD becomes DD 20 D1 02. The report comes from the
    // real decoder instead of being written by hand, so the check covers the form an FTDI scan
    // yields.
    qv::test::adapters_state(rig.app).chain_report = qv::backends::ftdi_mpsse::decode_ftdi_idcodes(stream).value();
    qv::test::adapters_state(rig.app).connected_adapter =
        qv::backends::AdapterDescriptor{"FT2232H", "FT8ZQ1A", 0x0403, 0x6010, 1, 2, qv::backends::AdapterKind::FtdiMpsse};
    EXPECT_EQ(rig.app.cpu_debug().check_read_allowed(),
              "The HPS debug port is read through Quartus: connect the board's USB-Blaster II and scan the chain again.");
    // Removed again so that the adapter can't influence the last check.
    qv::test::adapters_state(rig.app).connected_adapter.reset();

    // A cable held by someone else comes before the chain rule.
    qv::test::adapters_state(rig.app).chain_report.reset();
    auto held = qv::test::adapters_state(rig.app).cable_lease.take(qv::backends::CableHolder::Capture);
    ASSERT_TRUE(held);
    EXPECT_EQ(rig.app.cpu_debug().check_read_allowed(), "The JTAG cable is busy with a capture or chain scan.");
}

// Two reads in one session: the first fills `last_read`, the second fails and may set `last_error`
// only.
TEST(CpuDebugRead, AReadThroughTheSimulatedChainThenAFailedOneKeepsTheLastRead) {
    CpuDebugRig rig;
    ASSERT_TRUE(rig.sim);
    // Taken from the scenario so that the name in the chain report is one the simulated Quartus
    // lists.
    const std::string cable = rig.sim->scenario().quartus_cables.front().name;
    qv::test::adapters_state(rig.app).chain_report = de1_chain(cable);
    AgentReply reply = rig.execute(command::CpuDebugRead{});
    // 202 means accepted, not finished: the result arrives later through the status command.
    ASSERT_EQ(reply.status, 202) << reply.body.dump();
    EXPECT_EQ(reply.body["operation"], "cpu_debug_read");
    EXPECT_EQ(rig.app.services().activity().activity_log.entries.back().message,
              "CPU debug: reading the DE1-SoC HPS debug port through " + cable + " (read-only).");
    reply = rig.execute(command::CpuDebugStatus{});
    // The test has not polled yet, so the read still counts as running, and a second read command
    // is refused with the same reason the status shows.
    EXPECT_EQ(reply.body["reading"], true);
    EXPECT_EQ(reply.body["blocked"], "A read is already running.");
    EXPECT_EQ(rig.execute(command::CpuDebugRead{}).body["message"], "A read is already running.");
    ASSERT_TRUE(rig.frames_until_read_ends());

    reply = rig.execute(command::CpuDebugStatus{});
    ASSERT_TRUE(reply.body["last_error"].is_null()) << reply.body.dump();
    const auto& last = reply.body["last_read"];
    EXPECT_EQ(last["idcode"], "0x4BA00477");
    EXPECT_EQ(last["cable"], cable);
    EXPECT_EQ(last["select"], "0x00000000");
    EXPECT_EQ(last["access_port"], 0);
    // The time differs from run to run, so only its length is checked.
    EXPECT_EQ(last["read_at"].get<std::string>().size(), 8u);
    EXPECT_EQ(reply.body["cable"], cable);
    EXPECT_TRUE(reply.body["blocked"].is_null()) << "the read gave the cable back";

    // The cable goes away from Quartus's list: the read fails, the last good one stays.
    qv::test::adapters_state(rig.app).chain_report = de1_chain("Gone [9-9]");
    // The command is accepted because the check beforehand sees only the chain report. That the
    // cable is gone comes out while the read runs, so it appears in `last_error` and not as a
    // refusal.
    ASSERT_EQ(rig.execute(command::CpuDebugRead{}).status, 202);
    ASSERT_TRUE(rig.frames_until_read_ends());
    reply = rig.execute(command::CpuDebugStatus{});
    EXPECT_EQ(reply.body["last_error"],
              "Could not read the debug port: The Quartus relay stopped: The checked JTAG cable is no longer listed: Gone [9-9]");
    EXPECT_EQ(reply.body["last_read"]["idcode"], "0x4BA00477");

    // Installing and removing the package through its actions: the last read goes with it.
    rig.app.packages().install(FeaturePackageId::CpuDebug, AppPackageRoads(rig.app));
    // The removal must drop the result too; otherwise a later install would show a reading from
    // before it.
    rig.app.packages().remove(FeaturePackageId::CpuDebug, AppPackageRoads(rig.app));
    EXPECT_FALSE(rig.app.cpu_debug().state().last_read);
}
