// The Waveform page's choice of content, the waveform preview key, and the road a person takes
// through a loaded recording: fit, Ctrl-wheel zoom, a ruler click placing a cursor and N.
#include "app/main_app.h"
#include "app/recording/recording_controller.h"

#include "app/view/waveform_page.h"
#include "support/test_files.h"
#include "support/wait_until.h"
#include "waveform/area_layout.h"
#include "waveform/capture_status.h"
#include "waveform/panel_pointer.h"
#include "waveform/record.h"
#include "waveform/typed_keys.h"

#include <gtest/gtest.h>

namespace qv::app {
namespace {

using view::WaveformPageCase;

recording::PendingWaveformLoad load_of(recording::WaveformLoadTarget target, std::uint8_t percent = 0) {
    return {"/data/runs/board.qm", target, percent};
}

TEST(WaveformPage, PlaceholderDeviceWithoutSamplesShowsSetupOrOpening) {
    using T = recording::WaveformLoadTarget;
    struct Case {
        const char* device;
        std::uint64_t samples;
        std::optional<recording::PendingWaveformLoad> load;
        WaveformPageCase want;
    } cases[] = {
        {"native-performance-fixture", 0, std::nullopt, WaveformPageCase::Setup},
        {"native-performance-fixture", 0, load_of(T::MainWaveform), WaveformPageCase::Opening},
        {"native-performance-fixture", 0, load_of(T::CpuPackage), WaveformPageCase::Setup},
        {"native-performance-fixture", 1, load_of(T::MainWaveform), WaveformPageCase::Body},
        {"dev-1", 0, load_of(T::MainWaveform), WaveformPageCase::Body},
        {"dev-1", 0, std::nullopt, WaveformPageCase::Body},
    };
    for (const auto& c : cases) EXPECT_EQ(view::waveform_page_case(c.device, c.samples, c.load), c.want) << c.device << c.samples;
}

TEST(WaveformPage, OpeningScreenShowsTheFileNameAndAClampedFraction) {
    auto screen = view::opening_screen(load_of(recording::WaveformLoadTarget::MainWaveform, 42));
    EXPECT_EQ(screen.file, "board.qm");
    EXPECT_FLOAT_EQ(screen.fraction, 0.42f);
    EXPECT_FLOAT_EQ(view::opening_screen(load_of(recording::WaveformLoadTarget::MainWaveform, 250)).fraction, 1.0f);
}

StartupInputs inputs_for(const std::filesystem::path& folder, std::optional<std::string> preview = std::nullopt) {
    StartupInputs in;
    in.per_user_folder = folder;
    in.ui_preview = std::move(preview);
    return in;
}

TEST(WaveformPreview, RefusalIsLoggedAsAnError) {
    test::TempFolder dir;
    auto app = MainApp::create(inputs_for(dir.path(), "waveform: relative/run.qm"));
    EXPECT_EQ(app.window().central_tab(), CentralTab::Waveform);
    EXPECT_FALSE(app.recording().load_pending());
    const auto& last = app.services().activity().activity_log.entries.back();
    EXPECT_EQ(last.message, "UI preview: Waveform path must be absolute.");
    EXPECT_EQ(last.level, activity::LogLevel::Error);

    auto untouched = MainApp::create(inputs_for(dir.path(), "waveform:  "));
    EXPECT_FALSE(untouched.recording().load_pending());
    EXPECT_NE(untouched.services().activity().activity_log.entries.back().level, activity::LogLevel::Error);
}

// 1 s of the benchmark device's 32 pins, one sample per ms; pin 0 toggles every 50 ms.
std::filesystem::path write_recording(const std::filesystem::path& folder) {
    auto writer = MainApp::create(inputs_for(folder));
    std::vector<model::HistorySample> samples;
    for (std::uint64_t t = 0; t <= 1'000'000; t += 1'000) {
        model::HistorySample s;
        s.levels.assign(32, 0);
        s.levels[0] = static_cast<std::uint8_t>((t / 50'000) % 2);
        s.index = t / 1'000;
        s.time_us = t;
        samples.push_back(std::move(s));
    }
    std::vector<std::size_t> pins(32);
    for (std::size_t i = 0; i < pins.size(); ++i) pins[i] = i;
    writer.capture().waveform().load_recording(std::move(samples), pins, {{0, 1'000'000, std::nullopt}}, {});
    const auto path = folder / "road.qm";
    EXPECT_EQ(writer.start_recording_save(path), std::nullopt);
    EXPECT_TRUE(test::wait_until([&] {
        writer.poll_recording_save();
        return !writer.recording().save_pending();
    }));
    EXPECT_TRUE(writer.recording().last_save() && writer.recording().last_save()->outcome.ok())
        << writer.services().status_text();
    return path;
}

TEST(WaveformRoad, PreviewLoadFitZoomRulerCursorAndNextEdge) {
    test::TempFolder dir;
    const auto path = write_recording(dir.path());

    // The preview key loads through the window's own load path; the page shows the opening
    // screen until the samples arrive, then the body.
    auto app = MainApp::create(inputs_for(dir.path(), "waveform:" + path.string()));
    EXPECT_EQ(app.window().central_tab(), CentralTab::Waveform);
    ASSERT_TRUE(app.recording().load_pending());
    auto samples = [&] { return waveform::retained_sample_count(app.capture().waveform().history()); };
    EXPECT_EQ(view::waveform_page_case(app.model().selected_device().id, samples(), app.recording().load_job()),
              WaveformPageCase::Opening);
    ASSERT_TRUE(test::wait_until([&] {
        app.poll_recording_load();
        return !app.recording().load_pending();
    }));
    EXPECT_EQ(app.services().status_text(), "Loaded 1,001 samples from road.qm");
    EXPECT_EQ(view::waveform_page_case(app.model().selected_device().id, samples(), std::nullopt), WaveformPageCase::Body);
    EXPECT_EQ(waveform::capture_state({false, app.capture().waveform().source(), samples()}), waveform::CaptureState::Replay);

    const waveform::WaveformRecord record = waveform::record_of(app.capture().waveform());
    const waveform::TimeScaleFields f = record.fields();
    auto& window = record.view;
    ASSERT_EQ(f.capture_end_us, 1'000'000u);

    // F: the whole second in ten divisions from 0, following off.
    waveform::ViewKeys keys;
    waveform::add_typed_key(keys, U'f');
    waveform::apply_view_keys(f, record.history.change_lists(), keys);
    EXPECT_DOUBLE_EQ(window.micros_per_div, 100'000.0);
    EXPECT_EQ(record.view.time_scale_unit, capture::TimeScaleUnit::Milliseconds);
    EXPECT_DOUBLE_EQ(window.view_start_us, 0.0);
    EXPECT_FALSE(window.follow_tail);

    // Ctrl-wheel away from the user is collected until 40 points: two lines do nothing, the
    // third zooms in one ladder step around the middle of the window.
    const waveform::WheelEvent notch{1.0f, waveform::WheelUnit::Line, true};
    const waveform::WheelEvent two[] = {notch, notch};
    waveform::apply_panel_wheel(f, two, 0.0f, false, 0.5);
    EXPECT_DOUBLE_EQ(window.micros_per_div, 100'000.0);
    waveform::apply_panel_wheel(f, std::span(&notch, 1), 0.0f, false, 0.5);
    EXPECT_DOUBLE_EQ(window.micros_per_div, 50'000.0);
    EXPECT_DOUBLE_EQ(window.view_start_us, 250'000.0);  // the middle (500 ms) stays put

    // A ruler click at 30 % of the plot places the first unset cursor, A, at 400 ms.
    const waveform::PlotSpan plot{100, 1100};
    const std::size_t slot = waveform::ruler_slot_at(f, plot, 400);
    EXPECT_EQ(slot, 0u);
    waveform::place_ruler_cursor(f, plot, slot, 400);
    EXPECT_EQ(window.time_slots[capture::kMarkerA], 400'000u);

    // N over pin 0: A moves to its next edge, 450 ms, inside the window, which stays.
    record.view.hover_pin = 0;
    waveform::ViewKeys next;
    waveform::add_typed_key(next, U'n');
    waveform::apply_view_keys(f, record.history.change_lists(), next);
    EXPECT_EQ(window.time_slots[capture::kMarkerA], 450'000u);
    EXPECT_DOUBLE_EQ(window.view_start_us, 250'000.0);
    // Seven more edges reach 800 ms, past the window's end (750 ms): the window moves to centre
    // the cursor as far as the recording allows.
    for (int i = 0; i < 7; ++i) waveform::apply_view_keys(f, record.history.change_lists(), next);
    EXPECT_EQ(window.time_slots[capture::kMarkerA], 800'000u);
    EXPECT_DOUBLE_EQ(window.view_start_us, 500'000.0);  // min(max start 500 ms, 800 − 250 ms)
    EXPECT_FALSE(window.follow_tail);
}

}  // namespace
}  // namespace qv::app
