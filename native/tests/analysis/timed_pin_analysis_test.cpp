// Timing known in the product's own time: the simulated board of ft2232h_timed_pins.json drives
// KEY[3] from the host's monotonic clock (200 ms high, 200 ms low), the clock that stamps the
// samples, and holds KEY[0] in reset until its 300th capture. Captured as the main window does
// it, at the default retained interval of 1 ms, the reports must find that truth: one reset
// release, pulses of 200 ms, and a 400 ms period that breaks a 200 ms limit. The samples' times
// are the host's estimates of when each scan happened, which a loaded machine can put tens of
// milliseconds off, so the limits leave 100 ms either side of the truth. A scan thread held off
// the processor for longer moves one edge further; each check may then flag the (at most two)
// intervals that share that edge, and the means still find the truth.

#include "analysis/edges_report.h"
#include "support/controller_state.h"
#include "analysis/timing_report.h"

#include "app/main_app.h"
#include "backends/ftdi_mpsse/ftdi_driver.h"
#include "platform/temp_dir.h"
#include "support/sim_capture_support.h"
#include "testing/sim_environment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace qv::analysis {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// The pin of the device whose input cell the generator on `ball` drives.
std::size_t pin_at(const model::JtagDevice& device, std::string_view ball) {
    for (std::size_t i = 0; i < device.pins.size(); ++i)
        if (device.pins[i].number == ball && device.pins[i].bsr_cell) return i;
    ADD_FAILURE() << "no observable pin at " << ball;
    return 0;
}

TEST(TimedPinAnalysis, HostClockPinShowsItsPulsesAndPeriodInTheReports) {
    ASSERT_TRUE(backends::ftdi_mpsse::check_ftdi_driver().ok()) << "the simulated libftd2xx.so must be on LD_LIBRARY_PATH";
    auto base = platform::private_temp_dir();
    ASSERT_TRUE(base.ok());
    auto dir = platform::make_private_dir(*base, "timed-pins-");
    ASSERT_TRUE(dir.ok());
    auto env = sim::SimEnvironment::create(sim::built_sim_paths().scenarios_dir / "ft2232h_timed_pins.json", *dir);
    ASSERT_TRUE(env.ok()) << env.error();
    env->apply_to_this_process();

    app::MainApp app = app::MainApp::create(app::StartupInputs{});
    ASSERT_NO_FATAL_FAILURE(app::sim_capture::attach_first_ftdi_channel(app, "FT5TIMA"));
    ASSERT_NO_FATAL_FAILURE(app::sim_capture::load_cyclone_model(app));

    // Six periods of KEY[3], and the reset released with captures to spare.
    app.capture().start_scan(app.roads());
    const auto started = std::chrono::steady_clock::now();
    app::sim_capture::run_frames(
        app,
        [&] {
            return (std::chrono::steady_clock::now() - started >= 2500ms && qv::test::capture_state(app).capture_receive.scans_received >= 600) ||
                   app::sim_capture::capture_ended(app);
        },
        60s);
    ASSERT_TRUE(qv::test::capture_state(app).scan_session) << app.services().status_text();
    app.capture().start_scan(app.roads());  // Stop
    auto samples = app.capture().waveform().history().collect_complete();
    ASSERT_TRUE(samples.ok()) << samples.error();
    const auto& pins = app.model().selected_device().pins;
    const std::size_t reset = pin_at(app.model().selected_device(), "AA14");
    const std::size_t timed = pin_at(app.model().selected_device(), "Y16");

    EdgeQuery query;
    query.signals = {SignalRef::pin(reset)};
    auto edges = build_edges_report(pins, *samples, "sim", query);
    ASSERT_TRUE(edges.ok());
    const json entry = json::parse(*edges)["signals"][0];
    EXPECT_EQ(entry["edge_count"], 1) << entry;
    EXPECT_EQ(entry["level_at_window_start"], "0");
    EXPECT_EQ(entry["final_level"], "1");

    auto report = run_timing_checks(
        pins, *samples, "sim",
        {PulseWidthCheck{"high", SignalRef::pin(timed), PulseLevel::High, 100'000, 300'000, {}, {}, {}},
         PulseWidthCheck{"low", SignalRef::pin(timed), PulseLevel::Low, 100'000, 300'000, {}, {}, {}},
         PeriodCheck{"period", SignalRef::pin(timed), EdgeKind::Rising, 300'000, 500'000, {}, {}, {}},
         PeriodCheck{"too-slow", SignalRef::pin(timed), EdgeKind::Rising, {}, 200'000, {}, {}, {}}});
    ASSERT_TRUE(report.ok()) << report.error().message();
    const json r = json::parse(*report);
    ASSERT_EQ(r["results"].size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        const json& result = r["results"][i];
        const int intervals = result["intervals"].get<int>();
        EXPECT_GE(intervals, 3) << result;
        EXPECT_LE(result["fail"].get<int>() + result["inconclusive"].get<int>(), 2) << result;
        EXPECT_GE(result["pass"].get<int>(), intervals - 2) << result;
    }
    EXPECT_NEAR(r["results"][0]["measured_us"]["mean"].get<double>(), 200'000, 30'000);
    EXPECT_NEAR(r["results"][2]["measured_us"]["mean"].get<double>(), 400'000, 30'000);
    EXPECT_EQ(r["results"][3]["status"], "fail") << r["results"][3];
    EXPECT_EQ(r["verdict"], "fail");
    fs::remove_all(*dir);
}

}  // namespace
}  // namespace qv::analysis
