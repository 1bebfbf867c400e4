// The agent's read-only commands answered from the view the frame publishes: each gives the
// document the frame's own handler gives, byte for byte, and an agent reads back a change it made
// without waiting for another frame.
#include "app/agent/agent_read_view.h"

#include "agent/agent_command.h"
#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "analysis/edge_query.h"
#include "analysis/timing_check.h"
#include "capture/waveform.h"
#include "onboarding/acceptance_record.h"
#include "onboarding/installed_extension.h"
#include "platform/loopback_socket.h"
#include "support/agent_bridge_test.h"
#include "support/loopback_request.h"
#include "support/scripted_mcu_library.h"
#include "support/test_files.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace qv::app {
namespace {

using namespace std::chrono_literals;
using agent::AgentCommand;
using agent::http::AgentReply;
namespace command = agent::command;

model::Pin pin(std::string name, std::uint32_t display_order, bool visible) {
    model::Pin p;
    p.id = "pin-" + name;
    p.name = name;
    p.number = "N" + name;
    p.direction = model::PinDirection::Bidir;
    p.bsr_cell = display_order;
    p.display_order = display_order;
    p.visible = visible;
    return p;
}

struct ReadRig {
    test::TempFolder dir;
    std::shared_ptr<test::Script> script = std::make_shared<test::Script>();
    MainApp app = make_app();

    MainApp make_app() {
        StartupInputs in;
        in.per_user_folder = dir.path();
        in.mcu_probe_library = test::scripted_library(script);
        return MainApp::create(in);
    }
    AgentReply execute(const AgentCommand& command) {
        return app.agent().execute(command, platform::monotonic_now() + std::chrono::seconds(10));
    }
    // A device whose display order differs from its scan order, with some pins hidden and selected.
    void use_device() {
        model::JtagDevice device;
        device.name = "U9";
        for (std::uint32_t i = 0; i < 12; ++i) device.pins.push_back(pin("P" + std::to_string(i), 11 - i, i % 3 != 0));
        app.model().devices() = {std::move(device)};
        app.model().set_selected_index(0);
        app.pins().select({2, 5}, 2);
    }
    // Samples of every pin, each toggling at its own pace.
    void load_samples(std::size_t count) {
        const std::size_t pins = app.model().selected_device().pins.size();
        std::vector<model::HistorySample> samples(count);
        for (std::size_t i = 0; i < count; ++i) {
            samples[i].levels.resize(pins);
            for (std::size_t p = 0; p < pins; ++p) samples[i].levels[p] = static_cast<std::uint8_t>((i / (p + 1)) & 1);
            samples[i].index = i;
            samples[i].time_us = 10 * i;
        }
        std::vector<std::size_t> watched(pins);
        for (std::size_t p = 0; p < pins; ++p) watched[p] = p;
        capture::Waveform& waveform = app.capture().waveform();
        waveform.load_recording(std::move(samples), watched, {}, {});
        waveform.set_source("hardware-capture");
    }
    void connect_mcu() {
        app.packages()[FeaturePackageId::McuDebug].installed = true;
        app.mcu_debug().list_debug_probes();
        app.mcu_debug().connect_mcu();
        test::wait_until([&] {
            auto& session = *app.mcu_debug().state().session;
            debug::take_mcu_connect_outcome(session);
            return session.status.phase != debug::McuSessionPhase::Connecting;
        });
    }
};

// Both sides built from the same state: the view first, then the frame's handler. The store is
// left to the view as a frame's end leaves it, and taken back before the store may change.
void expect_same_answers(ReadRig& rig, const std::vector<AgentCommand>& commands) {
    rig.app.agent().open_store_reads();
    struct TakeBack {
        ReadRig& rig;
        ~TakeBack() { rig.app.agent().close_store_reads(); }
    } take_back{rig};
    const auto view = build_agent_read_view(rig.app.agent(), nullptr);
    for (const AgentCommand& command : commands) {
        const std::optional<AgentReply> off_frame = view->answer(command);
        ASSERT_TRUE(off_frame.has_value()) << agent::command_name(command);
        const AgentReply frame = rig.execute(command);
        EXPECT_EQ(off_frame->status, frame.status) << agent::command_name(command);
        EXPECT_EQ(off_frame->body.dump(), frame.body.dump()) << agent::command_name(command);
    }
}

AgentCommand edges(const char* body) {
    auto query = analysis::parse_edge_query(nlohmann::ordered_json::parse(body));
    EXPECT_TRUE(query) << body;
    return command::WaveformEdges{query ? *query : analysis::EdgeQuery{}};
}

AgentCommand timing(const char* body) {
    auto request = analysis::parse_timing_check_request(nlohmann::ordered_json::parse(body));
    EXPECT_TRUE(request) << body;
    return command::CheckTiming{request ? request->checks : std::vector<analysis::TimingCheck>{}};
}

TEST(AgentReadView, EveryReadOnlyCommandAnswersAsTheFrameDoes) {
    ReadRig rig;
    const std::vector<AgentCommand> reads = {
        command::Status{},
        command::Logs{1},
        command::Logs{200},
        command::Logs{1000},
        command::WaveformSignals{0, 200, true},
        command::WaveformSignals{3, 4, false},
        command::WaveformSignals{50, 1, true},
        command::TerminalStatus{1},
        command::TerminalStatus{1000},
        command::McuStatus{},
        command::McuReadMemory{"0x20000000", 4},
        edges(R"({"signals":[1,2]})"),
        edges(R"([[3],0,null,"falling",7])"),
        edges(R"({"signals":[99]})"),
        timing(R"({"checks":[["order","o1",[[0],[1]]]]})"),
        timing(R"({"checks":[["order","o1",[[0],[99]]]]})"),
    };
    // Nothing loaded, no MCU package: the empty documents and the refusals.
    expect_same_answers(rig, reads);

    // A device with a selection, a log longer than a request may ask for, a connected MCU.
    rig.use_device();
    for (int i = 0; i < 1200; ++i) rig.app.services().log(LogLevel::Info, "line " + std::to_string(i));
    rig.connect_mcu();
    std::vector<AgentCommand> more = reads;
    more.insert(more.end(), {command::McuReadMemory{"0x2000_0010", 256}, command::McuReadMemory{"abc", 4},
                             command::McuReadMemory{"0x20000002", 4}, command::McuReadMemory{"0x20000000", 257}});
    expect_same_answers(rig, more);

    rig.script->fail_reads = true;
    expect_same_answers(rig, {command::McuStatus{}, command::McuReadMemory{"0x20000000", 4}});

    // The edges and timing over retained samples.
    rig.load_samples(3'000);
    expect_same_answers(rig, reads);
}

// Between two frames the store holds still for readers off the frame; a frame takes the view
// back before it may change the store, and what it changed is what the next view shows.
TEST(AgentReadView, EdgesReadOffTheFrameFollowTheStoreFromFrameToFrame) {
    ReadRig rig;
    rig.use_device();
    rig.load_samples(2'000);
    const AgentCommand all_edges = edges(R"({"signals":[0,1,2]})");
    const auto view = build_agent_read_view(rig.app.agent(), nullptr);
    EXPECT_FALSE(view->answer(all_edges)) << "no frame has ended yet: the frame answers";

    rig.app.agent().open_store_reads();
    EXPECT_TRUE(rig.app.capture().waveform().history().memory_pinned());
    const AgentReply first = *view->answer(all_edges);
    EXPECT_EQ(first.body.dump(), rig.execute(all_edges).body.dump());

    // The next frame: the store is let go and changes; a request meanwhile waits for its end.
    rig.app.agent().close_store_reads();
    EXPECT_FALSE(rig.app.capture().waveform().history().memory_pinned());
    auto waiting = std::async(std::launch::async, [&] { return view->answer(all_edges); });
    rig.load_samples(4'000);
    rig.app.agent().open_store_reads();
    const std::optional<AgentReply> second = waiting.get();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->body.dump(), rig.execute(all_edges).body.dump());
    EXPECT_NE(second->body.dump(), first.body.dump());
    rig.app.agent().close_store_reads();
}

TEST(AgentReadView, LeavesWhatChangesStateOrIsNotHeldToTheFrame) {
    ReadRig rig;
    const auto view = build_agent_read_view(rig.app.agent(), nullptr);
    for (const AgentCommand& command :
         {AgentCommand(command::ReorderWaveformSignals{{0}, 1, agent::SignalPlacement::After}), AgentCommand(command::StartCapture{}),
          AgentCommand(command::ConnectTerminal{}), AgentCommand(command::Report{}), AgentCommand(command::CpuDebugRead{}),
          AgentCommand(command::WaveformEdges{})})
        EXPECT_FALSE(view->answer(command).has_value()) << agent::command_name(command);
}

TEST(AgentReadView, WhatAnAgentReadOffTheFrameShowsInTheMcuTabAtTheNextFrame) {
    ReadRig rig;
    rig.connect_mcu();
    McuDebugState& tab = rig.app.mcu_debug().state();
    tab.probes->clear();
    tab.selected_probe.reset();
    tab.core_state = McuCoreState::NotRead;
    const auto view = build_agent_read_view(rig.app.agent(), nullptr);
    ASSERT_EQ(view->answer(command::McuStatus{})->status, 200);
    ASSERT_EQ(view->answer(command::McuReadMemory{"0x20000010", 3})->status, 200);
    EXPECT_FALSE(tab.memory_words) << "the tab's state is the UI thread's";
    EXPECT_EQ(tab.core_state, McuCoreState::NotRead);

    rig.app.mcu_debug().take_agent_reads();
    EXPECT_EQ(tab.probes->size(), 1u);
    EXPECT_EQ(tab.selected_probe, std::optional<std::size_t>(0));
    EXPECT_EQ(tab.core_state, McuCoreState::Running);
    EXPECT_EQ(tab.memory_address, 0x20000010u);
    EXPECT_EQ(tab.memory_words->size(), 3u);

    // A read that lands after the operator disconnected shows nothing.
    ASSERT_EQ(view->answer(command::McuReadMemory{"0x20000020", 1})->status, 200);
    rig.app.mcu_debug().disconnect();
    rig.app.mcu_debug().take_agent_reads();
    EXPECT_FALSE(tab.memory_words);

    // The view still holds the session it was taken with; a read sent after the disconnect and
    // before the next frame is refused as the frame refuses it.
    const AgentReply after = *view->answer(command::McuReadMemory{"0x20000020", 1});
    const AgentReply frame = rig.execute(command::McuReadMemory{"0x20000020", 1});
    EXPECT_EQ(frame.status, 409);
    EXPECT_EQ(after.status, frame.status);
    EXPECT_EQ(after.body.dump(), frame.body.dump());
}

class AgentReadsOverTheBridge : public test::AgentBridgeTest {
protected:
    std::future<std::string> send(MainApp& app, const std::string& head, const std::string& body = {}) {
        const std::string request = head + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                    app.agent().state().pairing->token() +
                                    "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                                    "\r\n\r\n" + body;
        return std::async(std::launch::async, [to = port, request] { return test::send_and_read(to, request, false, 15s); });
    }
};

TEST_F(AgentReadsOverTheBridge, AReadRightAfterAChangeSeesItWithoutAnotherFrame) {
    StartupInputs in;
    in.per_user_folder = dir.path();
    auto app = MainApp::create(in);
    ASSERT_TRUE(app.agent().running());
    model::JtagDevice device;
    device.name = "U9";
    for (std::uint32_t i = 0; i < 4; ++i) device.pins.push_back(pin("P" + std::to_string(i), i, true));
    app.model().devices() = {std::move(device)};
    app.model().set_selected_index(0);

    // The change goes through the frame, which this thread plays until the reply is in.
    auto moved = send(app, "POST /v1/agent/waveform/signals/reorder", R"({"source_indices":[0],"target_index":3,"placement":"after"})");
    while (moved.wait_for(2ms) != std::future_status::ready) app.agent().pump_requests();
    ASSERT_NE(moved.get().find("200 OK"), std::string::npos);

    // No frame runs from here on: the read is answered from the view published before that reply.
    const std::string read = send(app, "GET /v1/agent/waveform/signals").get();
    ASSERT_NE(read.find("200 OK"), std::string::npos) << read;
    const auto body = nlohmann::json::parse(read.substr(read.find("\r\n\r\n") + 4));
    std::vector<std::string> order;
    for (const auto& row : body["signals"]) order.push_back(row["name"]);
    EXPECT_EQ(order, (std::vector<std::string>{"P1", "P2", "P3", "P0"}));
}

}  // namespace
}  // namespace qv::app
