// Board-control actions end to end on the simulated DE1-SoC: the real script runs in the fake
// quartus_stp against the FPGA's control design. A healthy session, each fault of the design
// with the text and the state it leaves (an unknown outcome is settled only by a recover, which
// never sends the command again), and the refusals that start no tool.
#include "board/de1/de1_control.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>

#include "backends/adapter_enumeration.h"
#include "platform/temp_dir.h"
#include "platform/usb_devices.h"
#include "support/simulated_board.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace qv::board::de1;
using namespace std::chrono_literals;

// Holds one simulated board and the session that run() carries from action to action. The design's
// state lives in a file, so a test can read what reached the FPGA and plant faults between two
// runs.
class De1Control : public ::testing::Test {
protected:
    void SetUp() override {
        auto base = qv::platform::private_temp_dir();
        ASSERT_TRUE(base.ok());
        auto dir = qv::platform::make_private_dir(*base, "de1-control-");
        ASSERT_TRUE(dir.ok());
        dir_ = *dir;
        use_de1();
    }
    void TearDown() override {
        // The USB root is a setting of the whole process, so it is reset before the directory it
        // points into is deleted; otherwise a later test would look for devices in a path that is
        // gone.
        qv::platform::set_usb_devices_root_for_tests({});
        fs::remove_all(dir_);
    }

    // The shipped DE1-SoC scenario, changed as a test needs, with a freshly configured design.
    void use_de1(const std::function<void(json&)>& change = {}) {
        // The scenario is built first, then made visible through the process environment and the
        // USB root. Removing the design file last drops the state of an earlier board, which
        // matters when a test calls this again.
        auto env = qv::test::simulated_board(dir_, "de1_soc.json", change);
        ASSERT_TRUE(env.ok()) << env.error();
        env_.emplace(std::move(env).value());
        env_->apply_to_this_process();
        qv::platform::set_usb_devices_root_for_tests(env_->sysfs_root());
        fs::remove(env_->fpga_design_path());
    }

    // Builds the selection a user would have made: the first USB-Blaster adapter found, paired
    // with the scenario's first cable name. A missing adapter is recorded as a failure and an
    // empty selection returned, because a fatal assertion cannot be used in a function that
    // returns a value.
    qv::board::De1TransportSelection transport() const {
        for (const auto& adapter : qv::backends::enumerate_adapters())
            if (adapter.kind == qv::backends::AdapterKind::UsbBlaster)
                return qv::board::de1_preflight_message(adapter, env_->scenario().quartus_cables.front().name).value();
        ADD_FAILURE() << "no USB-Blaster II in the scenario";
        return {};
    }

    // Runs one action on the fixture's session and transport, so each call continues from the
    // state the last one left. `control` matters to WriteControl alone, and the deadline is
    // counted from this call.
    qv::Result<De1ControlAck, std::string> run(De1Action action, std::uint8_t control = 0,
                                               std::chrono::milliseconds within = 10s) {
        return run_de1_control(session_, transport_, action, control, qv::platform::monotonic_now() + within,
                               system_de1_tools());
    }

    json design() const { return json::parse(std::ifstream(env_->fpga_design_path())); }
    // Rewrites only the "faults" entry and keeps the rest of the document, including the commands
    // already executed. The design file must exist, so a successful initialize has to come first.
    void set_faults(json faults) const {
        json doc = design();
        doc["faults"] = std::move(faults);
        std::ofstream(env_->fpga_design_path()) << doc.dump();
    }

    fs::path dir_;
    std::optional<qv::sim::SimEnvironment> env_;
    De1Session session_;
    qv::board::De1TransportSelection transport_;
};

TEST_F(De1Control, ASessionInitializesWritesReadsAndClears) {
    transport_ = transport();
    // Any other action needs a session, so the first read is refused and the initialize after it
    // still counts as the first attempt.
    EXPECT_EQ(run(De1Action::ReadStatus).error(), "Initialize session-v2 on a fresh unbound target first.");
    auto ack = run(De1Action::Initialize);
    ASSERT_TRUE(ack) << ack.error();
    EXPECT_EQ(ack->action, "initialize");
    EXPECT_TRUE(ack->transport_healthy);
    EXPECT_EQ(design()["state"]["control"], 0xE3);

    ack = run(De1Action::WriteControl, 0x5A);
    ASSERT_TRUE(ack) << ack.error();
    EXPECT_EQ(ack->acknowledged_control, std::optional<std::uint8_t>(0x5A));
    // Initialize leaves the sequence at 0, so this write is number 1, the read below 2 and the
    // clear 3.
    EXPECT_EQ(ack->sequence, 1u);
    EXPECT_EQ(design()["state"]["control"], 0x5A) << "the byte reached the design";

    ack = run(De1Action::ReadStatus);
    ASSERT_TRUE(ack) << ack.error();
    ASSERT_TRUE(ack->snapshot);
    EXPECT_TRUE(ack->snapshot->effective_reset_n);  // bit 0 of 0x5A is clear
    EXPECT_TRUE(ack->snapshot->effective_io_released);
    EXPECT_EQ(serialize_de1_control_ack(*ack)["snapshot"]["raw"], ack->snapshot->raw);

    // Raises the error flag straight in the design's file, so that the clear has something to
    // remove and can report that it took effect.
    json doc = design();
    doc["state"]["error"] = true;
    std::ofstream(env_->fpga_design_path()) << doc.dump();
    ack = run(De1Action::ClearErrors);
    ASSERT_TRUE(ack) << ack.error();
    EXPECT_EQ(ack->clear_effective, std::optional<bool>(true));
    EXPECT_EQ(ack->sequence, 3u);

    EXPECT_EQ(run(De1Action::Initialize).error(), "DE1 initialization was already attempted; no implicit rebind.");
    // The design still holds this session: a reinitialize finds no unbound target and sends nothing.
    EXPECT_EQ(run(De1Action::Reinitialize).error(),
              "DE1 command NOT_SENT: pre-send guard/setup refused; cleanup confirmed. No automatic retry performed.");
    EXPECT_TRUE(session_.confirmed);
    // `ack` still holds the reply to the clear, so this compares the session with the one in use
    // before the refused reinitialize.
    EXPECT_EQ(tag_hex(session_.session), ack->session);
    EXPECT_TRUE(run(De1Action::ReadStatus)) << "the previous session is back";
    // The write, the two reads and the clear make 4. Initialize is not counted as a command, and
    // the refused reinitialize added nothing.
    EXPECT_EQ(design()["state"]["commands"], 4);
}

TEST_F(De1Control, EachDesignFaultEndsWithItsTextAndOnlyARecoverSettles) {
    const std::string not_sent =
        "DE1 command NOT_SENT: pre-send guard/setup refused; cleanup confirmed. No automatic retry performed.";
    const struct {
        const char* what;
        json faults;
        std::string text;
        bool executed;  // the design took the write
    } cases[] = {
        {"no answer", {{"no_answer", true}}, not_sent, false},
        {"wrong session before the command", {{"wrong_session_on", "state"}}, not_sent, false},
        {"stale tag on DISCOVER", {{"stale_tag_on", "discover"}}, not_sent, false},
        {"stale tag on RESULT", {{"stale_tag_on", "result"}},
         "DE1 response correlation/precondition failed; outcome remains pending.", true},
        {"bad check on RESULT", {{"bad_check_on", "result"}},
         "DE1 session-v2 evidence rejected (Crc); pending retained, no write retry.", true},
        {"killed after the command", {{"after_command", "kill"}},
         "DE1 tool failed/output exceeded bound; pending retained.", true},
        {"output cut short", {{"after_command", "cut"}}, "Missing DE1 completion marker; pending retained.", true},
    };
    for (const auto& c : cases) {
        // Each case gets a new design and an empty session, since a pending outcome or a command
        // count from the case before would change the result.
        use_de1();
        session_ = {};
        transport_ = transport();
        // The session is set up before the fault is planted, so the fault can only strike the
        // write that follows.
        ASSERT_TRUE(run(De1Action::Initialize)) << c.what;
        set_faults(c.faults);
        auto ack = run(De1Action::WriteControl, 0x3C);
        ASSERT_FALSE(ack) << c.what;
        EXPECT_EQ(ack.error(), c.text) << c.what;
        // The design's own counter tells whether the write arrived, independent of what the error
        // text claims.
        EXPECT_EQ(design()["state"]["commands"], c.executed ? 1 : 0) << c.what;
        if (!c.executed) {
            EXPECT_FALSE(session_.pending) << c.what << ": proven not sent";
            // The sequence is still 0, so the next command can take number 1, which is what the
            // design expects.
            EXPECT_EQ(session_.sequence, 0u) << c.what;
            continue;
        }
        ASSERT_TRUE(session_.pending) << c.what;
        EXPECT_TRUE(session_.unknown_after_launch) << c.what;
        // Even the identical write is refused: the design has already executed it once, and
        // sending it again would be a second command.
        EXPECT_EQ(run(De1Action::WriteControl, 0x3C).error(),
                  "DE1 outcome pending; only read-only recover is permitted. Do not retry the command.")
            << c.what;
        // Only the fault is lifted. The design keeps the result of the executed write, which is
        // what the recover reads back.
        set_faults(json::object());
        ack = run(De1Action::Recover);
        ASSERT_TRUE(ack) << c.what << ": " << ack.error();
        EXPECT_TRUE(ack->recovered) << c.what;
        EXPECT_EQ(ack->acknowledged_control, std::optional<std::uint8_t>(0x3C)) << c.what;
        EXPECT_EQ(design()["state"]["commands"], 1) << c.what << ": the write was not sent again";
        EXPECT_FALSE(session_.pending) << c.what;
        // The recover settled the request, so a second one has nothing to ask about.
        EXPECT_EQ(run(De1Action::Recover).error(), "DE1 has no pending outcome to recover.") << c.what;
    }
}

TEST_F(De1Control, ARunPastItsDeadlineIsEndedAndASecondActionIsRefusedMeanwhile) {
    transport_ = transport();
    ASSERT_TRUE(run(De1Action::Initialize));
    // The tool would hang for 30 seconds, far past the 2 second deadline of the write, so only a
    // forced end can let the run return in time.
    set_faults({{"after_command", "hang"}, {"hang_ms", 30000}});
    const auto started = qv::platform::monotonic_now();
    // The lambda works on session_ from another thread; this thread must leave session_ alone
    // until get() has returned.
    auto hanging = std::async(std::launch::async, [&] { return run(De1Action::WriteControl, 1, 2s); });
    // Gives the first run time to take the transport before the second action asks for it.
    std::this_thread::sleep_for(500ms);
    // A separate, empty session shows that the refusal comes from the shared transport and not
    // from a pending request in the session.
    De1Session other;
    EXPECT_EQ(run_de1_control(other, transport_, De1Action::Initialize, 0, qv::platform::monotonic_now() + 5s,
                              system_de1_tools())
                  .error(),
              "DE1 transport is owned or poisoned.");
    const auto ack = hanging.get();
    EXPECT_LT(qv::platform::monotonic_now() - started, 5s) << "the tool's process group was ended on time";
    ASSERT_FALSE(ack);
    EXPECT_EQ(ack.error(), "DE1 request/process deadline expired; outcome may be unknown. Do not retry a write blindly.");
    // The tool had been launched when time ran out, so the write may have reached the design and
    // has to stay pending.
    EXPECT_TRUE(session_.pending && session_.unknown_after_launch);
    EXPECT_FALSE(other.binding) << "the refused action changed nothing";
}

TEST_F(De1Control, RefusalsBeforeAnyToolRuns) {
    transport_ = transport();
    auto moved = transport_;
    // The adapter is still plugged in, but its port no longer matches the one selected, which is
    // enough to refuse.
    moved.port += 1;
    EXPECT_EQ(run_de1_control(session_, moved, De1Action::Initialize, 0, qv::platform::monotonic_now() + 5s,
                              system_de1_tools())
                  .error(),
              "The selected USB-Blaster II serial/location/name metadata changed or is unavailable.");
    EXPECT_EQ(run(De1Action::Initialize, 0, -1ms).error(),
              "DE1 request/process deadline expired; outcome may be unknown. Do not retry a write blindly.");
    EXPECT_EQ(run(De1Action::Reinitialize).error(),
              "DE1 reinitialize requires a previously confirmed session and no pending outcome.");
    De1Tools no_quartus = system_de1_tools();
    // Only the lookup of the program is replaced; its error text must reach the caller unchanged.
    no_quartus.quartus_stp = [] { return qv::Result<fs::path, std::string>(qv::err(std::string("No quartus_stp here."))); };
    EXPECT_EQ(run_de1_control(session_, transport_, De1Action::Initialize, 0, qv::platform::monotonic_now() + 5s, no_quartus)
                  .error(),
              "No quartus_stp here.");
    EXPECT_FALSE(session_.binding) << "nothing recorded before the plan";

    // This succeeds because none of the refusals above counted as an initialize attempt.
    ASSERT_TRUE(run(De1Action::Initialize));
    auto renamed = transport_;
    // The session is now bound to the adapter it was initialized on, and the cable name is part of
    // that binding.
    renamed.cable_name = "DE-SoC [1-4]";
    EXPECT_EQ(run_de1_control(session_, renamed, De1Action::ReadStatus, 0, qv::platform::monotonic_now() + 5s,
                              system_de1_tools())
                  .error(),
              "DE1 session adapter binding changed; no transport launched.");
    // The next command would need 0xFFFFFFFF + 1, which wraps to 0 and could be mistaken for an
    // old number.
    session_.sequence = 0xFFFFFFFF;
    EXPECT_EQ(run(De1Action::ReadStatus).error(), "DE1 sequence exhausted; no wrap.");

    // The session's sequence is still exhausted here, yet the text is about the adapters: they are
    // checked before the sequence is.
    use_de1([](json& doc) {
        auto second = doc["usb"][0];
        second["busid"] = "2-1";
        second["serial"] = "DE1SOC-9999";
        second["busnum"] = 2;
        doc["usb"].push_back(second);
    });
    EXPECT_EQ(run(De1Action::ReadStatus).error(), "Multiple USB-Blaster II adapters are present; selection is ambiguous.");
    // This directory is never created, so the scan finds no USB device at all.
    qv::platform::set_usb_devices_root_for_tests(dir_ / "no-usb");
    EXPECT_EQ(run(De1Action::ReadStatus).error(), "Selected USB-Blaster II is absent.");
}

TEST_F(De1Control, ACableRenamedSincePreflightSendsNothing) {
    transport_ = transport();
    // No session is bound yet, so there is no earlier name to compare with. The mismatch shows
    // only once the tool has started, hence NOT_SENT instead of a refusal before launch.
    transport_.cable_name = "Other [1-3]";
    EXPECT_EQ(run(De1Action::Initialize).error(),
              "DE1 command NOT_SENT: pre-send guard/setup refused; cleanup confirmed. No automatic retry performed.");
    EXPECT_FALSE(session_.binding) << "a retired first initialize counts as never attempted";
    EXPECT_FALSE(fs::exists(env_->fpga_design_path())) << "the design was never shifted";
}

}  // namespace
