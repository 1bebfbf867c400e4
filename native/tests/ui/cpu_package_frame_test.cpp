// The CPU tab drawn by ImGui without a window, with package state that this release's hardware
// never produces: a paired composite profile, IDs read, a CPU waveform store, a full trace and a
// snapshot. Every part of the page is laid out, and its controls act through real clicks.
#include "app/frame/widget_positions.h"
#include "app/main_app.h"
#include "support/cpu_package_state.h"
#include "support/test_files.h"
#include "testing/headless_imgui.h"
#include "testing/headless_window.h"
#include "ui/pages/main_panels.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <memory>

namespace qv::ui {
namespace {

// Fills the CPU package's state by hand, draws the main window's panels from it and checks the
// recorded widgets, then clicks controls and checks the state they leave. The tests call arrange
// first, settle so that rectangles exist, and only then click. Input goes through ImGui's own
// mouse state, and results are read both from the app's state and from the recorder, which is
// shared by the process and enabled in SetUp.
class CpuPackageFrames : public ::testing::Test {
protected:
    void SetUp() override {
        app::widget_positions().enable();
        app::StartupInputs in;
        in.per_user_folder = folder_.path();
        app_ = std::make_unique<app::MainApp>(app::MainApp::create(in));
        // Marks the package installed directly in the app's state; nothing is put into the
        // temporary folder.
        app_->packages()[app::FeaturePackageId::CpuBoundaryIo].installed = true;
        app_->window().show_tab(app::CentralTab::Cpu);
    }
    void TearDown() override { app_.reset(); }

    void frame() {
        ImGui::NewFrame();
        app::widget_positions().frame_started();
        app::PanelSources sources = app_->panel_sources();
        pages::draw_main_window_panels(sources, ctx_, imgui_.fonts());
        ImGui::Render();
    }
    void settle() {
        frame();
        frame();
    }
    std::optional<app::WidgetRect> named(std::string_view name) {
        const auto& rects = app::widget_positions().last_frame();
        const auto it = rects.find(name);
        // Wrapping the found value in std::optional gives both branches of the conditional a
        // common type.
        return it == rects.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<double> value(std::string_view name) {
        const auto& values = app::widget_positions().last_frame_values();
        const auto it = values.find(name);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    // Runs one frame more than hover, press and release need. The release frame may change state
    // after parts of the page are drawn, and ImGui hides a new auto-sized popup while it measures
    // it, so the last frame shows the outcome.
    void click(std::string_view name) {
        const auto rect = named(name);
        ASSERT_TRUE(rect) << name;
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2((rect->min_x + rect->max_x) * 0.5f, (rect->min_y + rect->max_y) * 0.5f);
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
        frame();
    }

    // Two TAPs read and paired; 70 observable I/O, 40 of them toggling, 300 samples in a ring of
    // 256; 130 trace steps (2 dropped); a snapshot of 500 rows.
    void arrange() {
        app::CpuState& cpu = test::cpu_state(*app_);
        cpu.cpu_observed_idcodes = {0x4BA00477, 0x02D120DD};
        cpu_models::CpuProfile profile;
        // Both masks are all ones, so every bit counts, and the two values equal the observed IDs
        // above in the same order.
        profile.id_rule = {cpu_models::CpuIdcodeRuleKind::Composite, {{0x4BA00477, 0xFFFFFFFF}, {0x02D120DD, 0xFFFFFFFF}}};
        profile.source_file_name = "soc.bsd";
        profile.entity_name = "SOC";
        profile.ir_len = 14;
        profile.bsr_len = 600;
        profile.has_compliance_patterns = true;
        // The numbers run from 0 to 69 * 3 = 207, which stays below the 600 of bsr_len.
        for (std::uint32_t i = 0; i < 70; ++i) profile.observable_io.push_back({"GPIO" + std::to_string(i), i * 3});
        cpu.cpu_profile = std::move(profile);

        app::CpuCaptureStore store;
        store.signal_cells.resize(70);
        // One bit for each of 70 signals needs 9 bytes, since 8 bytes hold only 64. The buffer
        // below is 9 * 256 bytes, with slot s starting at byte s * 9.
        store.row_bytes = 9;
        store.ring_capacity = 256;
        store.sample_bits.assign(9 * 256, 0);
        store.host_us.assign(256, 0);
        store.scan_numbers.assign(256, 0);
        for (std::size_t k = 0; k < 300; ++k) {
            // Samples 256 to 299 wrap round and overwrite slots 0 to 43.
            const std::size_t slot = k % 256;
            // 0x55 and 0xAA are complements, so every bit of a byte flips when the pattern
            // changes. Byte 0 changes with each sample, byte 8 only every 9 samples: k = 8 gives
            // 0xAA and k = 9 gives 0x55.
            for (std::size_t b = 0; b < 9; ++b) store.sample_bits[slot * 9 + b] = static_cast<std::uint8_t>((k / (b + 1)) % 2 ? 0x55 : 0xAA);
            store.host_us[slot] = k * 100;
            store.scan_numbers[slot] = k;
        }
        store.retained = 256;
        // This is 44, the slot after the last one written. As the ring is full, it also holds the
        // oldest sample kept, number 44.
        store.ring_head = 300 % 256;
        store.received = 300;
        // Must agree with the other counts: 300 received less 256 retained.
        store.overwritten = 44;
        store.transitions.assign(70, 0);
        // Set by hand, not counted from the bits above. Signals 0 to 39 get 10 to 49 transitions
        // and the other 30 keep zero, which makes them silent.
        for (std::size_t i = 0; i < 40; ++i) store.transitions[i] = 10 + i;
        store.lane_state.assign(70, 2);
        store.lane_state[0] = 1;
        cpu.package.waveform = std::move(store);
        cpu.package.scan_stats = {120.0, 4, 64, 0};
        cpu.package.tck_hz = 6'000'000;
        for (std::uint64_t i = 0; i < 130; ++i) {
            // Goes through the app's own push function, so the trace's limit applies as it would
            // in use. The remainders mix directions, results and stages over the steps.
            app::push_cpu_jtag_event(cpu.package.trace, {static_cast<std::uint32_t>(i), i * 10, static_cast<app::CpuJtagDirection>(i % 4),
                                                         static_cast<app::CpuJtagResult>(i % 5), static_cast<app::CpuJtagStage>(i % 9)});
        }
        for (std::uint32_t i = 0; i < 500; ++i) cpu.package.io_snapshot.push_back({"PIN" + std::to_string(i), i, static_cast<std::uint8_t>(i % 2)});
    }

    test::TempFolder folder_;
    // Tall enough that the whole page is in view.
    qv::testing::HeadlessWindow ctx_{1440, 2400, 1'800'000'000'000};
    // Has to match the window's size above, or parts of the page could fall out of view.
    qv::testing::HeadlessImGui imgui_{ImVec2(1440, 2400)};
    std::unique_ptr<app::MainApp> app_;
};

TEST_F(CpuPackageFrames, EveryPartOfThePageIsLaidOutFromThePackageState) {
    arrange();
    settle();
    for (const char* name : {"cpu.panel", "cpu.detection", "cpu.compliance", "cpu.read-id.disabled", "cpu.start-waveform.disabled",
                             "cpu.stop-waveform.disabled", "cpu.clear-waveform", "cpu.trace", "cpu.trace-count", "cpu.waveform",
                             "cpu.waveform-filter"}) {
        EXPECT_TRUE(named(name)) << name;
    }
    // The placeholder must give way once the trace holds steps.
    EXPECT_FALSE(named("cpu.trace-empty"));
    // With no filter, only the 40 signals with transitions are listed.
    EXPECT_EQ(value("cpu.waveform-listed"), 40.0);
    // The strips were computed for the rows in view only (320 points of 34-point rows), and cached.
    const auto& cache = test::cpu_state(*app_).package.strip_cache;
    // Stops the test before back() is called on an empty vector.
    ASSERT_FALSE(cache.entries.empty());
    const auto width = cache.entries.back().width;
    // Earlier frames may have cached strips at another width, so only those of the newest width
    // count. 320 / 34 is a little over 9, and with rows cut at both ends at most 11 can show.
    // Computing all 40 listed rows would fail.
    EXPECT_LE(std::ranges::count_if(cache.entries, [&](const auto& e) { return e.width == width; }), 11);
    EXPECT_EQ(cache.received, 300u);

    // Typing a filter lists every match, silent ones too.
    test::cpu_state(*app_).cpu_waveform_filter = " gpio6";
    settle();
    EXPECT_EQ(value("cpu.waveform-listed"), 11.0);  // GPIO6, GPIO60 .. GPIO69

    // The log drawer shows the same trace while it holds steps.
    app_->window().set_system_log_open(true);
    settle();
    EXPECT_TRUE(named("cpu.trace"));

    click("cpu.clear-waveform");
    // Clearing drops the store itself, not just its samples, and the trace goes with it.
    EXPECT_FALSE(test::cpu_state(*app_).package.waveform);
    EXPECT_TRUE(test::cpu_state(*app_).package.trace.events.empty());
    EXPECT_TRUE(named("cpu.trace-empty"));
    EXPECT_EQ(test::cpu_state(*app_).cpu_observed_idcodes.size(), 2u);
    EXPECT_EQ(test::cpu_state(*app_).cpu_waveform_status, "CPU package waveform RAM ring cleared; hardware IDs already read are kept.");
}

TEST_F(CpuPackageFrames, ClearLocalDataFromTheMenuDiscardsThePairedCpu) {
    arrange();
    settle();
    // The menu's items have rectangles only once it is open, so this click must come before the
    // checks and the click below.
    click("cpu.more-tools");
    EXPECT_TRUE(named("cpu.verify-topology.disabled"));
    EXPECT_TRUE(named("cpu.snapshot.disabled"));
    click("cpu.clear-local-data");
    EXPECT_FALSE(test::cpu_state(*app_).cpu_profile);
    EXPECT_TRUE(test::cpu_state(*app_).package.io_snapshot.empty());
    EXPECT_EQ(test::cpu_state(*app_).cpu_status, "CPU module stopped; the profile and data were discarded.");
    // With the store gone, a message is drawn for the waveform.
    EXPECT_TRUE(named("cpu.waveform-message"));
}

}  // namespace
}  // namespace qv::ui
