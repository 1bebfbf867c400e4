// The MCU debug session against a scripted probe library: the connect outcomes, one request at
// a time with the three-second wait, and closing that waits for the worker.
#include "debug/mcu_session.h"

#include <gtest/gtest.h>


#include "debug/mcu_worker.h"
#include "support/scripted_mcu_library.h"
#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using qv::debug::DebugProbeEntry;
using qv::test::kStLink;
using qv::test::Script;
using qv::test::scripted_library;
using qv::debug::McuCoreState;
using qv::debug::McuSession;
using qv::debug::McuSessionPhase;
namespace requests = qv::debug::mcu_requests;
namespace replies = qv::debug::mcu_replies;

// Polls the worker's connect outcome into the session until the phase leaves Connecting. If the
// wait gives up, the phase returned is still Connecting, so the caller's ASSERT_EQ on it fails.
McuSessionPhase settle(McuSession& session) {
    qv::test::wait_until([&] {
        qv::debug::take_mcu_connect_outcome(session);
        return session.status.phase != McuSessionPhase::Connecting;
    });
    return session.status.phase;
}

}  // namespace

TEST(McuSession, ConnectsServesReadsInOrderAndClosesTheTarget) {
    // The test keeps a shared pointer to the script behind the library, so it can change the
    // probe's behaviour between requests and look at it after the session has closed.
    auto script = std::make_shared<Script>();
    McuSession session = qv::debug::start_mcu_session(kStLink, "stm32f4x", scripted_library(script));
    EXPECT_EQ(session.probe_label, "STM32 STLink · 066DFF495057717867");
    ASSERT_EQ(settle(session), McuSessionPhase::Connected);
    EXPECT_EQ(session.status.cores, 1u);
    EXPECT_EQ(qv::debug::read_mcu_core_state(session).value(), McuCoreState::Running);
    auto reply = qv::debug::mcu_request(session, requests::ReadMemory{0x20000000, 3});
    ASSERT_TRUE(reply);
    // The scripted probe answers each word with its own address, so three words step by 4 and a
    // wrong start or order would show.
    EXPECT_EQ(std::get<replies::Memory>(*reply).words, (std::vector<std::uint32_t>{0x20000000, 0x20000004, 0x20000008}));
    script->fail_reads = true;
    EXPECT_EQ(qv::debug::read_mcu_core_state(session).error(), "The probe was disconnected.")
        << "a library error reaches the caller unchanged and the session stays";
    EXPECT_EQ(session.status.phase, McuSessionPhase::Connected);
    qv::debug::close_mcu_session(session);
    EXPECT_TRUE(script->closed);
    // A closed session gives a different text from one that never connected, which answers that no
    // MCU is connected.
    EXPECT_EQ(qv::debug::read_mcu_core_state(session).error(), "The debug session has ended.");
}

TEST(McuSession, ConnectFailuresBecomeTheOutcomeText) {
    {
        auto script = std::make_shared<Script>();
        // With nothing listed, the chosen probe cannot be found again when the worker looks for
        // it. The failure text is built from the probe's label.
        script->listed.clear();
        McuSession session = qv::debug::start_mcu_session(kStLink, "stm32f4x", scripted_library(script));
        ASSERT_EQ(settle(session), McuSessionPhase::Failed);
        EXPECT_EQ(session.status.error, "STM32 STLink · 066DFF495057717867 is no longer connected.");
    }
    {
        auto script = std::make_shared<Script>();
        script->attach_error = "OpenOCD could not attach to the target: Error: JTAG scan chain interrogation failed";
        McuSession session = qv::debug::start_mcu_session(kStLink, "stm32f4x", scripted_library(script));
        ASSERT_EQ(settle(session), McuSessionPhase::Failed);
        // The library's attach error is passed on word for word, with nothing put in front of it.
        EXPECT_EQ(session.status.error, *script->attach_error);
    }
    {
        // A worker that ends without reporting (its library threw).
        auto script = std::make_shared<Script>();
        auto library = scripted_library(script);
        // The throw happens while the worker lists the probes, before any outcome is reported. The
        // session must still leave Connecting, or settle would poll until its wait ran out.
        library.list_probes = []() -> std::vector<DebugProbeEntry> { throw std::runtime_error("gone"); };
        McuSession session = qv::debug::start_mcu_session(kStLink, "stm32f4x", library);
        ASSERT_EQ(settle(session), McuSessionPhase::Failed);
        EXPECT_EQ(session.status.error, "The debug thread stopped.");
    }
}

TEST(McuSession, RequestsNeedAConnectedSession) {
    auto script = std::make_shared<Script>();
    script->read_delay = 200ms;
    McuSession session = qv::debug::start_mcu_session(kStLink, "stm32f4x", scripted_library(script));
    // Still connecting: nothing is sent to the worker.
    EXPECT_EQ(qv::debug::read_mcu_core_state(session).error(), "No MCU is connected.");
    // Nothing has taken the connect outcome yet, so the phase is still Connecting even if the
    // worker is already done.
    EXPECT_EQ(qv::debug::mcu_request(session, requests::ReadMemory{0, 1}).error(), "No MCU is connected.");
    ASSERT_EQ(settle(session), McuSessionPhase::Connected);
    // Checked after the connect has finished: a refused request that had been queued anyway would
    // have had a chance to run by now.
    EXPECT_EQ(script->reads, 0);
}

TEST(McuSession, ASlowReplyTimesOutIsDiscardedAndTheSessionStaysUsable) {
    auto script = std::make_shared<Script>();
    McuSession session = qv::debug::start_mcu_session(kStLink, "stm32f4x", scripted_library(script));
    ASSERT_EQ(settle(session), McuSessionPhase::Connected);
    script->read_delay = 400ms;
    // The read takes 400 ms and the caller waits 100 ms, so the request gives up while the worker
    // is still busy with it.
    EXPECT_EQ(qv::debug::mcu_request(session, requests::ReadMemory{0x20000000, 1}, 100ms).error(),
              "The probe did not answer in time.");
    script->read_delay = 0ms;
    // The next request waits behind the late one and gets its own reply, not the stale one.
    auto reply = qv::debug::mcu_request(session, requests::ReadMemory{0x20000040, 1});
    ASSERT_TRUE(reply);
    // The second request uses another address so the replies can be told apart: the late one would
    // carry 0x20000000. Its default wait is longer than what is left of the slow read.
    EXPECT_EQ(std::get<replies::Memory>(*reply).words, std::vector<std::uint32_t>{0x20000040});
}

TEST(McuSession, ClosingWaitsForTheReadInProgress) {
    auto script = std::make_shared<Script>();
    McuSession session = qv::debug::start_mcu_session(kStLink, "stm32f4x", scripted_library(script));
    ASSERT_EQ(settle(session), McuSessionPhase::Connected);
    script->read_delay = 300ms;
    // Gives up after 10 ms of a 300 ms read, which leaves the worker with a read under way when
    // the close begins.
    EXPECT_FALSE(qv::debug::mcu_request(session, requests::ReadMemory{0, 1}, 10ms));
    qv::debug::close_mcu_session(session);
    EXPECT_EQ(script->reads, 1) << "the queued read ran before the close";
    // Checked straight after the close with no polling, so the close itself must have waited for
    // the worker to finish.
    EXPECT_TRUE(script->closed);
}

TEST(McuSession, TheWorkerOpensTheFirstProbeWithTheSameIdsAndSerial) {
    // These two share both ids and have no serial, so only the name tells them apart, and the name
    // plays no part in the match.
    const DebugProbeEntry first{"CMSIS-DAP A", std::nullopt, 0x0D28, 0x0204, "interface/cmsis-dap.cfg"};
    const DebugProbeEntry second{"CMSIS-DAP B", std::nullopt, 0x0D28, 0x0204, "interface/cmsis-dap.cfg"};
    const DebugProbeEntry other_serial{"STM32 STLink", "OTHER", 0x0483, 0x374B, "interface/stlink.cfg"};
    const std::vector<DebugProbeEntry> listed{other_serial, first, second, kStLink};
    EXPECT_EQ(qv::debug::find_listed_probe(listed, second), first) << "the identifier is not compared";
    EXPECT_EQ(qv::debug::find_listed_probe(listed, kStLink), kStLink);
    // An entry with a different serial does not stand in for the wanted probe, even when it is the
    // only one listed.
    EXPECT_FALSE(qv::debug::find_listed_probe({other_serial}, kStLink));

    auto script = std::make_shared<Script>();
    script->listed = listed;
    McuSession session = qv::debug::start_mcu_session(second, "stm32f4x", scripted_library(script));
    ASSERT_EQ(settle(session), McuSessionPhase::Connected);
    // The worker thread fills in the attached list, so it is read under the script's lock.
    std::lock_guard lock(script->mutex);
    // The session was started for the second probe, but the first entry with the same ids and
    // serial is the one opened.
    EXPECT_EQ(script->attached, std::vector<DebugProbeEntry>{first});
}

TEST(McuSession, DroppingASessionClosesItsWorker) {
    auto script = std::make_shared<Script>();
    {
        McuSession session = qv::debug::start_mcu_session(kStLink, "stm32f4x", scripted_library(script));
        ASSERT_EQ(settle(session), McuSessionPhase::Connected);
    }
    // No close was called and nothing is polled here, so the end of the scope must both close the
    // target and wait until that is done.
    EXPECT_TRUE(script->closed);
}
