// The MCU tab's subsystem on a scripted probe library: probe selection across listings, the
// connect outcome each frame, reads and their refusals, and disconnect.
#include "app/mcu/mcu_debug_controller.h"

#include <gtest/gtest.h>

#include "app/frame/frame_context.h"
#include "app/view/mcu_page.h"
#include "support/scripted_mcu_library.h"
#include "support/wait_until.h"

namespace {

using namespace qv::app;
using qv::test::kStLink;
using qv::test::Script;
using qv::test::scripted_library;

// The least a controller needs for polling: a fixed clock, a fixed screen, no native window and no
// close request. The requested repaints are the one thing it records, since they show whether a
// controller wants to be polled again soon.
class PollFrame : public FrameContext {
public:
    std::vector<std::chrono::milliseconds> repaints;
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
    void request_repaint_after(std::chrono::milliseconds delay) override { repaints.push_back(delay); }
};

// Two more probes for building listings by hand. This one has no identifier, so the selection also
// has to cope with an entry that lacks one.
const DebugProbeEntry kDap{"CMSIS-DAP", std::nullopt, 0x0D28, 0x0204, "interface/cmsis-dap.cfg"};
const DebugProbeEntry kJLink{"J-Link", "000123", 0x1366, 0x0101, "interface/jlink.cfg"};

// The order of the members matters. The controller is built from the services and the script, so
// both must stand before it, and because members are destroyed in reverse it also goes away before
// them.
struct Rig {
    // Shared with the scripted library, so a test can change what the library lists, answers or
    // refuses after the controller has been built.
    std::shared_ptr<Script> script = std::make_shared<Script>();
    SharedServices services;
    McuDebugController mcu{services, scripted_library(script)};
    PollFrame frame;

    std::vector<std::string> log() const {
        std::vector<std::string> lines;
        for (const auto& entry : services.activity().activity_log.entries) lines.push_back(entry.message);
        return lines;
    }
    // Frames until the connect outcome has been taken.
    void frames_until_settled() {
        // The attach happens on a worker, and its outcome reaches the state only through a poll. A
        // failed connect removes the session, so a missing session counts as settled too. The
        // result of the wait is not checked here; after a timeout the caller's own expectations
        // fail.
        qv::test::wait_until([&] {
            mcu.poll(frame);
            return !mcu.state().session || mcu.state().session->status.phase != qv::debug::McuSessionPhase::Connecting;
        });
    }
    void connect() {
        // Listing comes first because it selects a probe, and connecting without a selection
        // starts no session.
        mcu.list_debug_probes();
        mcu.connect_mcu();
        frames_until_settled();
    }
};

}  // namespace

// Checks the rule on plain lists, without a controller: the old index is turned into a probe, that
// probe is looked up in the new list, and its new index is returned. If it is not found, the first
// entry is taken, or nothing when the list is empty.
TEST(McuSelection, FollowsTheSameProbeElseTakesTheFirstElseNone) {
    const std::vector<DebugProbeEntry> before{kDap, kStLink};
    struct Case {
        std::optional<std::size_t> selected;
        std::vector<DebugProbeEntry> after;
        std::optional<std::size_t> expected;
    };
    DebugProbeEntry renamed = kStLink;
    // Everything but the identifier stays equal, so this entry shows that a match on the other
    // fields is not enough to keep the selection: the result falls back to index 0.
    renamed.identifier = "ST-LINK/V2-1";
    // Index 1 of the old list is kStLink. In the first row it is found again at 1; in the second
    // it is absent, so index 0 is taken. Index 7 names no old probe and is handled like having no
    // selection.
    const Case cases[] = {
        {1, {kJLink, kStLink, kDap}, 1},  // moved
        {1, {kJLink, kDap}, 0},           // unplugged
        {1, {}, std::nullopt},            // nothing left
        {std::nullopt, {kJLink}, 0},
        {7, {kJLink, kStLink}, 0},        // an index outside the old list
        {1, {kDap, renamed}, 0},          // the identifier counts for the selection
    };
    for (const auto& c : cases) {
        EXPECT_EQ(selection_after_listing(before, c.selected, c.after), c.expected);
    }
    EXPECT_EQ(selection_after_listing(std::nullopt, 0, {kDap}), 0u) << "the first listing selects the first probe";
}

TEST(McuDebugController, ConnectsAfterTheConfirmationAndReadsCoreZeroOnce) {
    Rig rig;
    rig.mcu.list_debug_probes();
    ASSERT_EQ(rig.mcu.state().selected_probe, 0u);
    // Set before connecting, since the core type is part of what the connect asks for and appears
    // in its log line.
    rig.mcu.state().core_type = "stm32f4x";
    // A leftover message, there to show that a new connect clears it at once and does not wait for
    // the outcome.
    rig.mcu.state().message = "old";
    rig.script->hold_attach = true;  // the worker may not answer before the first frame looks
    rig.mcu.connect_mcu();
    // The line is written when the connect is accepted, while the attach is still held. It warns
    // about the halt before it happens.
    EXPECT_EQ(rig.log().back(), "MCU debug: connecting STM32 STLink · 066DFF495057717867 as stm32f4x; the CPU halts briefly.");
    EXPECT_TRUE(rig.mcu.state().message.empty());
    EXPECT_TRUE(rig.mcu.wants_fast_frames());
    rig.mcu.poll(rig.frame);
    EXPECT_EQ(rig.frame.repaints, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(100)})
        << "a connecting session asks for frames";
    // Lets the worker finish. Until this point the session could not leave Connecting, so the
    // checks above did not depend on timing.
    rig.script->hold_attach = false;
    rig.frames_until_settled();
    ASSERT_TRUE(rig.mcu.state().connected());
    // Polling took the outcome and filled in the core state as well; the test asks for no read of
    // its own.
    EXPECT_EQ(rig.mcu.state().core_state, McuCoreState::Running);
    EXPECT_FALSE(rig.mcu.wants_fast_frames());
}

// Three ways to end without a session: the attach fails, the probe has vanished since the listing,
// and no probe was ever selected. The first two leave a message; the last does nothing at all.
TEST(McuDebugController, AFailedConnectLeavesTheMessageAndNoSession) {
    Rig rig;
    rig.script->attach_error = "Error: unable to find a matching CMSIS-DAP device";
    rig.connect();
    EXPECT_FALSE(rig.mcu.state().session);
    EXPECT_EQ(rig.mcu.state().message, "Could not connect: Error: unable to find a matching CMSIS-DAP device");

    Rig unplugged;
    unplugged.mcu.list_debug_probes();
    // The selection still points at the probe from the earlier listing. Connecting finds that it
    // is no longer there and reports it by name.
    unplugged.script->listed.clear();  // pulled before Connect was accepted
    unplugged.mcu.connect_mcu();
    unplugged.frames_until_settled();
    EXPECT_EQ(unplugged.mcu.state().message, "Could not connect: STM32 STLink · 066DFF495057717867 is no longer connected.");

    Rig nothing;
    nothing.script->listed.clear();
    nothing.mcu.list_debug_probes();
    nothing.mcu.connect_mcu();
    EXPECT_FALSE(nothing.mcu.state().session) << "no selection, no session";
    EXPECT_TRUE(nothing.log().empty());
}

TEST(McuDebugController, MemoryReadsStoreWordsAndRefuseWithoutTouchingThem) {
    Rig rig;
    // The missing session is checked before anything else, so this call never reaches the library.
    EXPECT_EQ(rig.mcu.read_mcu_memory(0x20000000, 4).error(), "Connect to the MCU first.");
    rig.connect();
    ASSERT_TRUE(rig.mcu.read_mcu_memory(0x20000000, 4));
    EXPECT_EQ(rig.mcu.state().memory_address, 0x20000000u);
    // The scripted target answers each word with its own address, so the values show both the
    // start and the step of four bytes.
    EXPECT_EQ(rig.mcu.state().memory_words, (std::vector<std::uint32_t>{0x20000000, 0x20000004, 0x20000008, 0x2000000C}));

    EXPECT_EQ(rig.mcu.read_mcu_memory(0x20000002, 4).error(), "Address 0x20000002 is not word aligned.");
    // Two words from 0xFFFFFFFC would need the bytes up to 0x100000003, beyond the last 32-bit
    // address 0xFFFFFFFF.
    EXPECT_EQ(rig.mcu.read_mcu_memory(0xFFFFFFFC, 2).error(), "The range goes past the 32-bit address space.");
    rig.script->fail_reads = true;
    EXPECT_EQ(rig.mcu.read_mcu_memory(0x20000100, 1).error(), "The probe was disconnected.");
    EXPECT_EQ(rig.mcu.state().memory_address, 0x20000000u) << "a failed read keeps the last words";
    EXPECT_EQ(rig.mcu.state().memory_words->size(), 4u);
    // Counts the good read and the one that failed in the library. The misaligned and overlong
    // requests were turned down earlier and add nothing.
    EXPECT_EQ(rig.script->reads, 2);
    // The surrounding blanks are trimmed before the text is parsed and quoted.
    EXPECT_EQ(rig.mcu.parse_mcu_address(" 12ab ").error(), "Not an address: 12ab");
}

// openocd exiting ends the session with its reason: the tab and the log say so, and what is
// asked afterwards is refused for its own cause, not with the failure that met the end.
TEST(McuDebugController, AConnectionThatEndsByItselfEndsTheSessionWithItsReason) {
    Rig rig;
    rig.connect();
    ASSERT_TRUE(rig.mcu.read_mcu_memory(0x20000000, 1));
    {
        // The worker looks at this field from its own thread, so it is set under the script's
        // mutex. The inner block releases the lock before the wait begins; holding it could keep
        // the worker from ever seeing the change.
        std::lock_guard lock(rig.script->mutex);
        rig.script->ended = "openocd exited (status 1)";
    }
    qv::test::wait_until([&] {
        rig.mcu.poll(rig.frame);
        // The session object stays after the connection ends, unlike after a failed connect, so it
        // can be dereferenced here and can still carry the reason.
        return rig.mcu.state().session->status.phase != qv::debug::McuSessionPhase::Connected;
    });
    // Refers into the controller's state, so it is valid only until the disconnect at the end
    // removes the session.
    const auto& session = *rig.mcu.state().session;
    EXPECT_EQ(session.status.phase, qv::debug::McuSessionPhase::Ended);
    EXPECT_EQ(session.status.error, "openocd exited (status 1)");
    EXPECT_EQ(rig.mcu.state().core_state, McuCoreState::NotRead) << "the tab no longer shows core 0 running";
    const auto card = view::mcu_target_card(rig.mcu.state());
    EXPECT_EQ(card.which, view::McuTargetCase::Ended);
    EXPECT_EQ(card.reason, "openocd exited (status 1)");
    EXPECT_EQ(rig.log().back(), "MCU debug session ended: openocd exited (status 1)");
    // An ended session is refused like a missing one, although the session object is still there.
    EXPECT_EQ(rig.mcu.read_mcu_memory(0x20000000, 1).error(), "Connect to the MCU first.");
    EXPECT_TRUE(rig.script->closed) << "the worker let the target go";
    // Disconnecting after the end still has a job: it removes the session that was kept for its
    // reason.
    rig.mcu.disconnect();
    EXPECT_FALSE(rig.mcu.state().session);
}

TEST(McuDebugController, DisconnectForgetsTheReadsAndSaysSo) {
    Rig rig;
    rig.connect();
    ASSERT_TRUE(rig.mcu.read_mcu_memory(0x20000000, 1));
    // Set just before disconnecting, to show that a disconnect drops the session and its reads but
    // leaves the message alone.
    rig.mcu.state().message = "kept";
    rig.mcu.disconnect();
    EXPECT_FALSE(rig.mcu.state().session);
    EXPECT_FALSE(rig.mcu.state().memory_words);
    EXPECT_EQ(rig.mcu.state().core_state, McuCoreState::NotRead);
    EXPECT_EQ(rig.mcu.state().message, "kept");
    EXPECT_TRUE(rig.script->closed);
    EXPECT_EQ(rig.log().back(), "MCU debug session closed.");
}
