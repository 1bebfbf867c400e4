/*
 * Puts a main window's waveform state into a known, non-default condition, clears it once and
 * checks what was emptied and what survived. The recording, view, decode pins and counters are
 * filled on one app, and the checks read the same app after the call, so all filling has to come
 * before the clear. A value that should be reset must first differ from its reset value, or its
 * check would pass without a clear.
 */
#include "app/main_app.h"
#include "support/controller_state.h"

#include "app/capture/clear_waveform.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::app;

namespace {

// Sample i alternates its first level (i % 2), holds the second at 1 and sits at i * 1000 µs, so
// samples(50) runs from 0 to 49,000 µs. A count of 0 gives an empty list.
std::vector<model::HistorySample> samples(std::uint64_t count) {
    std::vector<model::HistorySample> out;
    for (std::uint64_t i = 0; i < count; ++i) out.push_back({{static_cast<std::uint8_t>(i % 2), 1}, {}, i, i * 1000});
    return out;
}

TEST(ClearWaveform, DropsSamplesCursorsAndStatisticsButKeepsPinsScaleAndTriggerEdge) {
    test::TempFolder dir;
    StartupInputs inputs;
    inputs.per_user_folder = dir.path();
    auto app = MainApp::create(inputs);
    // A copy, not a reference: a reference would compare the pin list with itself at the end and
    // miss a change.
    const auto pins_before = app.model().selected_device().pins;

    // Taken before the clear and read after it, so the history object has to be emptied in place.
    auto& store = app.capture().waveform().history();
    app.capture().waveform().load_recording(samples(50), {0, 1}, {}, {1000, 2000, 3000});
    app.capture().waveform().view().micros_per_div = 2'000;
    app.capture().waveform().view().follow_tail = false;
    app.capture().waveform().view().trigger.signal = 1;
    app.capture().waveform().view().trigger.edge = capture::TriggerEdge::Falling;
    app.capture().waveform().view().trigger.state = capture::TriggerState::Armed;
    app.capture().waveform().view().scale_index = 4;
    app.capture().waveform().view().armed_cursor = 1;
    app.capture().waveform().view().row_height = capture::RowHeight::Tall;
    app.capture().waveform().view().show_output_trace = false;
    app.capture().waveform().view().cache_failure_notice = "disk full";
    qv::test::capture_state(app).decode_pins = {0, 1};
    // Any nonzero count would do; the check below needs to see it fall to 0.
    qv::test::capture_state(app).capture_counters.received = 77;
    qv::test::capture_state(app).waveform_validation = analysis::validation::WaveformValidation{};
    app.capture().waveform().set_source("recording-file");

    clear_waveform_history(app);

    EXPECT_TRUE(store.segments().empty());
    EXPECT_TRUE(store.memory_samples().empty());
    EXPECT_TRUE(store.watched_pins().empty());
    EXPECT_FALSE(store.last_time_us());
    EXPECT_FALSE(app.capture().waveform().view().time_slots[capture::kMarkerA]);
    EXPECT_EQ(app.capture().waveform().view().view_start_us, 0.0);
    EXPECT_TRUE(app.capture().waveform().view().follow_tail);
    EXPECT_EQ(app.capture().waveform().view().trigger.state, capture::TriggerState::Idle);
    EXPECT_FALSE(app.capture().waveform().view().trigger.signal);
    EXPECT_EQ(app.capture().waveform().view().trigger.edge, capture::TriggerEdge::Falling) << "the edge is kept";
    EXPECT_FALSE(app.capture().waveform().view().armed_cursor);
    EXPECT_FALSE(app.capture().waveform().view().cache_failure_notice);
    EXPECT_TRUE(qv::test::capture_state(app).decode_pins.empty());
    EXPECT_EQ(qv::test::capture_state(app).capture_counters.received, 0u);
    // The counters do not simply go to zero: the capacity has to match the buffer setting again
    // while the received count restarts.
    EXPECT_EQ(qv::test::capture_state(app).capture_counters.capacity, app.capture().settings().scan_buffer_capacity);
    EXPECT_FALSE(app.capture().waveform_validation());
    // The source becomes the word "empty", not an empty string.
    EXPECT_EQ(app.capture().waveform().source(), "empty");
    EXPECT_EQ(app.services().status_text(), "Waveform history cleared");
    // Reads the last log entry, so the clear must not log anything after this message.
    EXPECT_EQ(app.services().activity().activity_log.entries.back().message,
              "Cleared all waveform segments and cursors; pin configuration was retained.");
    EXPECT_EQ(app.services().activity().activity_log.entries.back().level, activity::LogLevel::Success);

    // Kept: the time scale, the row height, the trace switches and the pin model.
    EXPECT_EQ(app.capture().waveform().view().micros_per_div, 2'000.0);
    EXPECT_EQ(app.capture().waveform().view().scale_index, 4u);
    EXPECT_EQ(app.capture().waveform().view().row_height, capture::RowHeight::Tall);
    EXPECT_FALSE(app.capture().waveform().view().show_output_trace);
    EXPECT_EQ(app.model().selected_device().pins, pins_before);
}

}  // namespace
