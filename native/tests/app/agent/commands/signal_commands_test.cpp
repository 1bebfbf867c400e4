// The agent's waveform signal commands run through the executor on a real MainApp: the paged
// signal list, the display-order move (and that the window's pin table and lanes follow it),
// and the edge and timing reports on a capture whose edges are known, with each handler's
// refusals in their fixed order.

#include "agent/route_table.h"
#include "support/controller_state.h"
#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "app/pins/pin_order.h"
#include "waveform/rows.h"

#include "support/test_files.h"
#include "support/waveform_history_probe.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace qv::app {
namespace {

using agent::AgentCommand;
using agent::SignalPlacement;
using agent::http::AgentReply;
using nlohmann::json;
namespace command = agent::command;

// Loads a small invented device into a real MainApp, sends commands through call and checks the
// reply together with the app state behind it. A pin's place in the device's vector is its pin
// index, while display_order is set separately, so the tests can tell the two apart.
// SignalCommands owns the app and swaps the device in; KnownCapture adds a recording whose levels
// follow from the sample number, so edge times can be worked out by hand. Refusals are reduced to
// one JSON shape by failure and failure_of, which lets status, code and message be compared at
// once.
model::Pin pin(std::string name, model::PinDirection direction, std::uint32_t display_order, bool visible = true) {
    model::Pin p;
    p.id = "pin-" + name;
    p.name = name;
    p.number = "N" + name;
    p.port = "IO_" + name;
    p.direction = direction;
    p.display_order = display_order;
    p.visible = visible;
    return p;
}

// GoogleTest builds a new fixture object for each test, so the app, its log and its folder start
// fresh. Tests that loop over cases share one app and have to reset what they change.
class SignalCommands : public ::testing::Test {
protected:
    // Replaces the whole device list, so calling it again brings back the original display orders.
    // The reorder test does that for every case.
    void use_device(std::vector<model::Pin> pins) {
        model::JtagDevice device;
        device.name = "U7";
        device.pins = std::move(pins);
        app.model().devices() = {std::move(device)};
        app.model().set_selected_index(0);
    }

    // The deadline is the present moment, so the commands tested here have to answer without
    // waiting for anything.
    AgentReply call(AgentCommand command) { return app.agent().execute(std::move(command), platform::monotonic_now()); }

    std::size_t log_size() const { return app.services().activity().activity_log.entries.size(); }
    // Listed by pin index, not by position on screen: {2, 0, 1, 3} means that pin 0 is shown
    // third.
    std::vector<std::uint32_t> display_orders() const {
        std::vector<std::uint32_t> out;
        for (const auto& p : app.model().selected_device().pins) out.push_back(p.display_order);
        return out;
    }

    static StartupInputs inputs_in(const test::TempFolder& folder) {
        StartupInputs inputs;
        inputs.per_user_folder = folder.path();
        return inputs;
    }

    // Declared before app, whose initialiser reads it. Destruction runs the other way round, so
    // the app is gone before its folder.
    test::TempFolder folder;
    MainApp app = MainApp::create(inputs_in(folder));
};

json failure(std::uint16_t status, std::string_view code, std::string_view message) {
    return {{"status", status}, {"error", code}, {"message", message}};
}
// Missing members become empty strings, so an unexpected success shows up as a readable mismatch
// instead of an exception.
json failure_of(const AgentReply& reply) {
    return {{"status", reply.status}, {"error", reply.body.value("error", "")}, {"message", reply.body.value("message", "")}};
}

// ---- Signal list ---------------------------------------------------------------------------

// Sorted by (display_order, index): all pins 3, 1, 2, 4, 0; the visible ones 1, 4, 0.
std::vector<model::Pin> listing_pins() {
    // A is the pin given a scan cell, which the document test expects to make it observable. B has
    // a custom name beside its own. B and C share display_order 1 to test the tie, and C and VCC
    // are hidden to test the filter.
    auto a = pin("A", model::PinDirection::Input, 3);
    a.bsr_cell = 10;
    auto b = pin("B", model::PinDirection::Output, 1);
    b.custom_name = "LED";
    return {a, b, pin("C", model::PinDirection::Bidir, 1, false), pin("VCC", model::PinDirection::Power, 0, false),
            pin("D", model::PinDirection::Clock, 2)};
}

TEST_F(SignalCommands, SignalListPagesThePinsInDisplayOrder) {
    use_device(listing_pins());
    struct Case {
        std::uint64_t offset, limit;
        bool visible_only;
        std::vector<std::size_t> pins;
        std::uint64_t expected_offset;
        // A json value rather than a number, because the last page reports null here.
        json next_offset;
        std::uint64_t total;
    };
    // With all pins the order is 3, 1, 2, 4, 0. Offset 2 with limit 2 skips 3 and 1, returns 2 and
    // 4, and names 4 as the next offset. Offset 9 with three visible pins is pulled back to 3,
    // which leaves an empty page and no next one.
    const Case cases[] = {
        {0, 200, true, {1, 4, 0}, 0, nullptr, 3},
        {0, 200, false, {3, 1, 2, 4, 0}, 0, nullptr, 5},  // equal display_order: pin index order
        {0, 2, false, {3, 1}, 0, 2, 5},
        {2, 2, false, {2, 4}, 2, 4, 5},
        {4, 2, false, {0}, 4, nullptr, 5},  // the last page
        {0, 0, true, {1}, 0, 1, 3},         // limit 0 gives one row
        {9, 5, true, {}, 3, nullptr, 3},    // past the end: clamped to total
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("offset " + std::to_string(c.offset) + " limit " + std::to_string(c.limit) +
                     (c.visible_only ? " visible" : " all"));
        const AgentReply reply = call(command::WaveformSignals{c.offset, c.limit, c.visible_only});
        ASSERT_EQ(reply.status, 200);
        std::vector<std::size_t> listed;
        for (const json& row : reply.body["signals"]) listed.push_back(row["pin_index"].get<std::size_t>());
        EXPECT_EQ(listed, c.pins);
        EXPECT_EQ(reply.body["offset"], c.expected_offset);
        EXPECT_EQ(reply.body["next_offset"], c.next_offset);
        EXPECT_EQ(reply.body["returned"], c.pins.size());
        EXPECT_EQ(reply.body["total"], c.total);
        EXPECT_EQ(reply.body["visible_only"], c.visible_only);
        // The position counts rows of the filtered list and is not the stored display_order. Pin 4
        // is at position 3 among all pins but at position 1 among the visible ones.
        for (std::size_t k = 0; k < listed.size(); ++k) EXPECT_EQ(reply.body["signals"][k]["display_position"], c.expected_offset + k);
    }
}

TEST_F(SignalCommands, SignalListDocumentAndRows) {
    use_device(listing_pins());
    // Selects A and VCC by pin index. They come out as rows 4 and 0, so a handler that matched the
    // selection against row numbers would fail.
    app.pins().select({0, 3}, std::nullopt);
    const AgentReply reply = call(command::WaveformSignals{0, 200, false});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body["model"], "U7");
    EXPECT_EQ(reply.body["ok"], true);
    EXPECT_EQ(reply.body["schema"], "quellmar.waveform.signals.v1");
    EXPECT_EQ(reply.body["scope"], "main_waveform");
    EXPECT_EQ(reply.body["ordering_note"],
              "Display order only. pin_index remains the stable scan/data index for the loaded model.");
    // VCC has pin index 3 but comes first because its display_order is 0. It has no scan cell,
    // hence the null and the two false capability members; NVCC is its made-up pin number.
    EXPECT_EQ(reply.body["signals"][0],
              json::parse(R"({"bsr_cell":null,"direction":"power","display_order":0,"display_position":0,"id":"pin-VCC",
                              "name":"VCC","observable":false,"pin_index":3,"pin_number":"NVCC","port":"IO_VCC",
                              "selected":true,"visible":false,"waveform_capable":false})"));
    EXPECT_EQ(reply.body["signals"][1]["name"], "LED") << "the user's name wins";
    EXPECT_EQ(reply.body["signals"][1]["selected"], false);
    // The last row is A: pin index 0, but the highest display_order.
    const json& a = reply.body["signals"][4];
    EXPECT_EQ(a["bsr_cell"], 10);
    EXPECT_EQ(a["observable"], true);
    EXPECT_EQ(a["waveform_capable"], true);
    EXPECT_EQ(a["direction"], "input");
}

// 5000 rows are asked for and 1200 exist, so the cap of 1000 decides. The next offset of 1000
// leads to the remaining 200, so no pin is lost to the cap.
TEST_F(SignalCommands, SignalListCapsAPageAtAThousandRows) {
    std::vector<model::Pin> pins;
    for (std::uint32_t i = 0; i < 1200; ++i) pins.push_back(pin(std::to_string(i), model::PinDirection::Input, i));
    use_device(std::move(pins));
    const AgentReply reply = call(command::WaveformSignals{0, 5000, true});
    EXPECT_EQ(reply.body["returned"], 1000);
    EXPECT_EQ(reply.body["next_offset"], 1000);
    EXPECT_EQ(reply.body["total"], 1200);
}

// ---- Reorder -------------------------------------------------------------------------------

// Six signals in index order, then a power and a ground pin.
std::vector<model::Pin> order_pins() {
    // Index, display_order and the digit in the name agree at the start, so an expected order can
    // be read as a list of names. Indices 6 and 7 are the pins that must never move.
    return {pin("S0", model::PinDirection::Input, 0),  pin("S1", model::PinDirection::Output, 1),
            pin("S2", model::PinDirection::Bidir, 2),  pin("S3", model::PinDirection::Clock, 3),
            pin("S4", model::PinDirection::Z, 4),      pin("S5", model::PinDirection::Input, 5),
            pin("VCC", model::PinDirection::Power, 6), pin("GND", model::PinDirection::Gnd, 7)};
}

// The pins in the order the window's pin table lists them with no column sort.
std::vector<std::size_t> pin_table_order(const MainApp& app) {
    std::vector<std::size_t> rows(app.model().selected_device().pins.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = i;
    // Sorts by the column and direction the drawer holds now. A reorder that left the table sorted
    // by name would therefore give the wrong rows here.
    sort_pins_by_key(rows, app.model().selected_device().pins, app.pins().state().drawer.sort_column, app.pins().state().drawer.sort_ascending);
    return rows;
}

TEST_F(SignalCommands, ReorderMovesTheSourcesAsOneBlock) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> sources;
        std::uint64_t target;
        SignalPlacement placement;
        std::vector<std::size_t> table_order;
    };
    // The block keeps display order, not request order: {4, 1} before 3 gives 0, 2, 1, 4, 3, 5.
    // With {1, 6} pin 6 is left out and only 1 lands after 3. Placing 0 after pin 7 is held back
    // to the end of the signals, just ahead of 6.
    const Case cases[] = {
        {"two sources before a target", {4, 1}, 3, SignalPlacement::Before, {0, 2, 1, 4, 3, 5, 6, 7}},
        {"two sources after the last signal", {0, 2}, 5, SignalPlacement::After, {1, 3, 4, 5, 0, 2, 6, 7}},
        {"a power source stays", {1, 6}, 3, SignalPlacement::After, {0, 2, 3, 1, 4, 5, 6, 7}},
        {"after a ground pin lands before the fixed pins", {0}, 7, SignalPlacement::After, {1, 2, 3, 4, 5, 0, 6, 7}},
        {"only fixed sources move nothing", {6, 7}, 0, SignalPlacement::Before, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        use_device(order_pins());
        // Starts on another column so that the switch to WaveformOrder can be seen.
        app.pins().drawer().sort_column = PinSortColumn::Name;
        // Gives the reorder a validation result to discard; without one the later check would pass
        // for no reason.
        qv::test::capture_state(app).waveform_validation = analysis::validation::WaveformValidation{};
        const std::size_t logged = log_size();

        const AgentReply reply = call(command::ReorderWaveformSignals{c.sources, c.target, c.placement});
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
        const char* placement = c.placement == SignalPlacement::After ? "after" : "before";
        // The extra parentheses keep the macro from splitting the braces at their commas.
        // moved_pin_indices echoes the request in its own order, including power and ground pins
        // that stayed where they were.
        EXPECT_EQ(reply.body, (json{{"guidance", "Call quellmar_waveform_signals to read the resulting display order."},
                                    {"moved_pin_indices", c.sources},
                                    {"ok", true},
                                    {"placement", placement},
                                    {"scan_indices_preserved", true},
                                    {"schema", "quellmar.waveform.signal-order.v1"},
                                    {"target_pin_index", c.target}}));

        EXPECT_EQ(app.pins().state().drawer.sort_column, PinSortColumn::WaveformOrder);
        EXPECT_EQ(pin_table_order(app), c.table_order);
        // The lanes are the visible signals in the same order.
        std::vector<std::size_t> lanes;
        // Pins 6 and 7 are marked visible too, yet as power and ground they get no lane.
        for (std::size_t p : c.table_order)
            if (p < 6) lanes.push_back(p);
        EXPECT_EQ(waveform::build_waveform_rows(app.model().selected_device().pins, {}).pin_rows, lanes);

        // Dense display orders 0..n-1, and the sources are the selection.
        const AgentReply all = call(command::WaveformSignals{0, 200, false});
        std::vector<std::size_t> listed;
        for (std::size_t k = 0; k < all.body["signals"].size(); ++k) {
            const json& row = all.body["signals"][k];
            EXPECT_EQ(row["display_order"], k);
            listed.push_back(row["pin_index"].get<std::size_t>());
            const std::uint64_t index = row["pin_index"];
            EXPECT_EQ(row["selected"], std::find(c.sources.begin(), c.sources.end(), index) != c.sources.end());
        }
        EXPECT_EQ(listed, c.table_order);

        // The focus follows the first source as requested. For {4, 1} that is pin 4, although pin
        // 1 is now shown above it.
        EXPECT_EQ(app.pins().state().focused_pin, c.sources.front());
        EXPECT_EQ(app.pins().state().last_clicked_pin, c.sources.front());
        EXPECT_FALSE(app.capture().waveform_validation());
        ASSERT_EQ(log_size(), logged + 1);
        const auto& entry = app.services().activity().activity_log.entries.back();
        EXPECT_EQ(entry.level, activity::LogLevel::Info);
        // The count is that of the requested sources: {1, 6} is logged as 2 signals although only
        // pin 1 changed place.
        EXPECT_EQ(entry.message, "Agent moved " + std::to_string(c.sources.size()) + " waveform signal(s) " + placement +
                                     " pin index " + std::to_string(c.target) +
                                     ". Display order changed; scan indices were preserved.");
    }
}

// A selection, a validation result and the display orders are set up first, so that a partly
// applied move would disturb at least one of them.
TEST_F(SignalCommands, ReorderRefusesIndicesOutsideTheModelAndChangesNothing) {
    use_device(order_pins());
    app.pins().select({5}, std::nullopt);
    qv::test::capture_state(app).waveform_validation = analysis::validation::WaveformValidation{};
    const std::string message = "Every pin index must be inside the current model (0 through 7).";
    struct Case {
        const char* what;
        std::vector<std::uint64_t> sources;
        std::uint64_t target;
    };
    // With eight pins, 8 is the first index outside. In the last case 1 and 2 are valid and come
    // before the bad one, so every source has to be checked before anything moves.
    const Case cases[] = {
        {"target outside", {1}, 8},
        {"target outside before a bad source", {99}, 8},
        {"a later source outside", {1, 2, 8}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t logged = log_size();
        const AgentReply reply = call(command::ReorderWaveformSignals{c.sources, c.target, SignalPlacement::After});
        EXPECT_EQ(failure_of(reply), failure(400, "waveform_signal_index_out_of_range", message));
        EXPECT_EQ(display_orders(), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(app.pins().state().selected_pins, std::set<std::size_t>{5});
        EXPECT_TRUE(app.capture().waveform_validation());
        EXPECT_EQ(log_size(), logged);
    }
}

TEST_F(SignalCommands, AModelWithoutDevicesIsListedEmptyAndRefusesEveryMove) {
    app.model().devices().clear();
    const AgentReply list = call(command::WaveformSignals{0, 200, true});
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body["total"], 0);
    EXPECT_EQ(list.body["signals"], json::array());
    // With no pins even index 0 is outside. The upper end of the range in the text stops at 0
    // instead of going below it.
    EXPECT_EQ(failure_of(call(command::ReorderWaveformSignals{{0}, 1, SignalPlacement::Before})),
              failure(400, "waveform_signal_index_out_of_range",
                      "Every pin index must be inside the current model (0 through 0)."));
    // Neither the listing nor the refused move may create a device as a side effect.
    EXPECT_TRUE(app.model().devices().empty());
}

// ---- Edges and timing ----------------------------------------------------------------------

// A capture sampled every 2000 us whose truth is known: reset_n rises in (8000, 10000] and
// done rises in (18000, 20000], so the delay between them lies in [8000, 12000].
class KnownCapture : public SignalCommands {
protected:
    KnownCapture() {
        // The device comes before the recording, because the recording refers to these pins by
        // index 0 to 3.
        use_device({pin("clk", model::PinDirection::Clock, 0), pin("reset_n", model::PinDirection::Input, 1),
                    pin("done", model::PinDirection::Output, 2), pin("VCC", model::PinDirection::Power, 3)});
        load(12);
        app.capture().waveform().set_source("recording-file");
    }

    // Replaces the recording with count samples. Twelve end at 22000 us, past both edges; a single
    // one leaves only time 0 and therefore no edge at all.
    void load(std::size_t count) {
        std::vector<model::HistorySample> samples;
        for (std::size_t k = 0; k < count; ++k) {
            const auto level = [](bool high) { return high ? model::kLevelHigh : model::kLevelLow; };
            // Levels stand in pin index order. reset_n is low in sample 4 at 8000 us and high in
            // sample 5 at 10000 us; done is low in sample 9 at 18000 us and high in sample 10 at
            // 20000 us. clk flips with every sample and VCC stays high.
            samples.push_back({{level(k % 2 == 1), level(k >= 5), level(k >= 10), model::kLevelHigh}, {}, k, k * 2000});
        }
        app.capture().waveform().load_recording(std::move(samples), {0, 1, 2, 3}, {}, {});
    }

    // One end is given by name and the other by pin index, so both ways of naming a signal are
    // resolved. An absent bound sets no limit on that side.
    static analysis::TimingCheck reset_to_done(std::string id, std::optional<std::uint64_t> min_us,
                                               std::optional<std::uint64_t> max_us) {
        using analysis::EdgeKind;
        using analysis::EdgeRef;
        using analysis::SignalRef;
        return analysis::DelayCheck{std::move(id), EdgeRef{SignalRef::named("reset_n"), EdgeKind::Rising, 1, std::nullopt},
                                    EdgeRef{SignalRef::pin(2), EdgeKind::Rising, 1, std::nullopt}, min_us, max_us, {}};
    }

    static analysis::EdgeQuery edges_of(std::vector<analysis::SignalRef> signals) {
        analysis::EdgeQuery query;
        query.signals = std::move(signals);
        return query;
    }
};

// A sampled edge is known only to lie between two samples: t_prev_us is the last one with the old
// level and t_us the first with the new.
TEST_F(KnownCapture, EdgesAreWhereTheCaptureChanged) {
    const AgentReply reply = call(command::WaveformEdges{edges_of({analysis::SignalRef::named("reset_n"), analysis::SignalRef::pin(2)})});
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    EXPECT_EQ(reply.body["schema"], "quellmar.waveform.edges.v1");
    EXPECT_EQ(reply.body["sample_count"], 12);
    EXPECT_EQ(reply.body["signals"][0]["edges"], json::parse(R"([{"from":"0","t_prev_us":8000,"t_us":10000,"to":"1"}])"));
    EXPECT_EQ(reply.body["signals"][1]["edges"], json::parse(R"([{"from":"0","t_prev_us":18000,"t_us":20000,"to":"1"}])"));
}

TEST_F(KnownCapture, TimingChecksPassAndFailAgainstTheKnownDelay) {
    // The delay is at least 18000 - 10000 = 8000 and at most 20000 - 8000 = 12000. The limits 5000
    // to 15000 hold that whole range, so the check passes; a maximum of 5000 lies below all of it,
    // so the check fails. A failed check is a result, not a refusal, and the reply stays 200.
    const AgentReply reply = call(command::CheckTiming{{reset_to_done("inside", 5000, 15000), reset_to_done("too_slow", std::nullopt, 5000)}});
    ASSERT_EQ(reply.status, 200) << reply.body.dump();
    EXPECT_EQ(reply.body["schema"], "quellmar.timing.check.v1");
    ASSERT_EQ(reply.body["results"].size(), 2u);
    EXPECT_EQ(reply.body["results"][0]["id"], "inside");
    EXPECT_EQ(reply.body["results"][0]["status"], "pass");
    EXPECT_EQ(reply.body["results"][1]["id"], "too_slow");
    EXPECT_EQ(reply.body["results"][1]["status"], "fail");
}

TEST_F(KnownCapture, EdgeRefusalsInOrder) {
    // The same bad request is sent twice, so a different answer can only come from the state of
    // the history.
    const auto unknown = edges_of({analysis::SignalRef::named("nosuch")});
    EXPECT_EQ(failure_of(call(command::WaveformEdges{unknown})),
              failure(400, "waveform_edges_request_invalid", "signal nosuch is not in the loaded model"));

    capture::WaveformHistoryProbe::history_complete(app.capture().waveform().history()) = false;  // before the request is looked at
    EXPECT_EQ(failure_of(call(command::WaveformEdges{unknown})),
              failure(409, "waveform_samples_unavailable", capture::kRolledOverText));

    // One sample is no refusal here: the report answers it.
    capture::WaveformHistoryProbe::history_complete(app.capture().waveform().history()) = true;
    // Timing checks refuse a single sample; edges do not.
    load(1);
    EXPECT_EQ(call(command::WaveformEdges{edges_of({analysis::SignalRef::pin(1)})}).status, 200);
}

// One bad request is sent throughout while faults are added from the last check to the first:
// unknown signal, then too few samples, then an incomplete history. Each new fault must hide the
// one before it.
TEST_F(KnownCapture, TimingRefusalsInOrder) {
    const command::CheckTiming unknown{{analysis::PeriodCheck{"p", analysis::SignalRef::named("nosuch"),
                                                              analysis::EdgeKind::Rising, 1, 10, {}, {}, {}}}};
    const std::size_t logged = log_size();
    EXPECT_EQ(failure_of(call(unknown)),
              failure(400, "timing_check_request_invalid", "signal nosuch is not in the loaded model"));

    load(1);
    EXPECT_EQ(failure_of(call(unknown)),
              failure(409, "waveform_samples_unavailable",
                      "Capture or load at least two waveform samples before checking timing."));

    // The single sample is still loaded, so this shows that completeness is checked ahead of the
    // sample count.
    capture::WaveformHistoryProbe::history_complete(app.capture().waveform().history()) = false;
    EXPECT_EQ(failure_of(call(unknown)), failure(409, "waveform_samples_unavailable", capture::kRolledOverText));
    EXPECT_EQ(log_size(), logged);
}

// What an agent sends reaches these handlers: each route's request, as the route table reads
// it, answers from the live state.
TEST_F(KnownCapture, AgentRequestsReachTheHandlers) {
    struct Case {
        const char* method;
        const char* path;
        // Kept apart from path, because the route parser takes the two as separate fields.
        const char* query;
        const char* body;
        const char* pointer;  // a member of the 200 reply
        json expected;
    };
    // The first case expects clk in the top row, so it has to run before the reorder, which comes
    // last. In the timing case the latest possible delay is exactly 12000, so a pass shows that
    // max_us includes its own value. That case also leaves out the edge kind at the far end.
    const Case cases[] = {
        {"GET", "/v1/agent/waveform/signals", "limit=0&visible_only=false", "null", "/signals/0/name", "clk"},
        {"POST", "/v1/agent/waveform/edges", "", R"({"signals":["done"],"edge":"rising"})", "/signals/0/edges/0/t_us", 20000},
        {"POST", "/v1/agent/waveform/timing/check", "",
         R"({"checks":[{"type":"delay","id":"d","from":{"signal":1,"edge":"rising"},"to":{"signal":"done"},"max_us":12000}]})",
         "/results/0/status", "pass"},
        {"POST", "/v1/agent/waveform/signals/reorder", "", R"({"source_indices":[0],"target_index":2,"placement":"after"})",
         "/moved_pin_indices", json::array({0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The GET case passes the text null as its body, because parsing an empty string as JSON
        // would throw.
        auto routed = agent::parse_agent_route({c.method, c.path, c.query, nlohmann::ordered_json::parse(c.body)});
        // The parser can also return something other than a command; std::get would then throw, so
        // the test stops here first.
        ASSERT_TRUE(std::holds_alternative<AgentCommand>(routed));
        const AgentReply reply = call(std::get<AgentCommand>(std::move(routed)));
        ASSERT_EQ(reply.status, 200) << reply.body.dump();
        EXPECT_EQ(reply.body.at(json::json_pointer(c.pointer)), c.expected);
    }
    // clk now follows done, giving reset_n, done, clk, VCC on screen. By pin index that reads 2,
    // 0, 1, 3, which shows that the last request really changed the model.
    EXPECT_EQ(display_orders(), (std::vector<std::uint32_t>{2, 0, 1, 3}));
}

}  // namespace
}  // namespace qv::app
