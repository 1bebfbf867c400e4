// The analysis on a real capture road: the simulated FT2232H board is captured as the main
// window does it, and the reports are held against the simulator's generators, whose levels at
// every capture are known. A reported edge must sit at the capture where its generator changed,
// and a check whose answer the generators decide must give that answer or "inconclusive",
// never the wrong one.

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

using nlohmann::json;
namespace fs = std::filesystem;

// What a generator of the scenario drives, and where it shows among the device's pins.
struct Generated {
    sim::PinGenerator generator;
    std::size_t pin = 0;
    // The second argument can stay 0 because generated() picks only generators on the capture time
    // base, whose level follows from the capture number.
    int level(std::uint64_t capture) const { return generator.level_at(capture, 0); }
};

// SetUp runs a whole capture for each test and leaves the samples in samples_, where index k is
// capture k. That equality is what lets a generator's level at k be compared with sample k, and
// capture_board() asserts the conditions for it.
class SimulatedAnalysis : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(backends::ftdi_mpsse::check_ftdi_driver().ok()) << "the simulated libftd2xx.so must be on LD_LIBRARY_PATH";
        auto base = platform::private_temp_dir();
        ASSERT_TRUE(base.ok());
        auto dir = platform::make_private_dir(*base, "analysis-sim-");
        ASSERT_TRUE(dir.ok());
        dir_ = *dir;
        // A fatal failure in here returns only from capture_board(). Nothing follows the call, and
        // GoogleTest skips the test body once SetUp has failed fatally.
        capture_board();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Captures at least 120 samples from the single-TAP board, one sample per capture.
    void capture_board() {
        auto env = app::sim_capture::paced_single_tap_board(dir_);
        ASSERT_TRUE(env.ok()) << env.error();
        // The environment is in place before the application is created and looks for its
        // channels.
        env_.emplace(std::move(env.value()));

        app_.emplace(app::MainApp::create(app::StartupInputs{}));
        app::MainApp& app = *app_;
        // An ASSERT inside a helper leaves only that helper, so the wrapper is needed to stop this
        // function as well.
        ASSERT_NO_FATAL_FAILURE(app::sim_capture::attach_first_ftdi_channel(app, "FT000001A"));
        ASSERT_NO_FATAL_FAILURE(app::sim_capture::load_cyclone_model(app));
        app.capture().settings().sample_interval_us = 1;  // keep every scan: sample k is capture k
        app.capture().settings().scan_batch_size = 16;
        // start_scan() works as a toggle: this call starts the scan and the same call further down
        // stops it.
        app.capture().start_scan(app.roads());
        app::sim_capture::run_until_samples(app, 120);
        // The run is checked by its count, since everything below assumes at least 120 samples;
        // the status text tells why a shorter run ended.
        ASSERT_GE(app.capture().waveform().history().samples_appended(), 120u) << app.services().status_text();
        app.capture().start_scan(app.roads());  // Stop
        // One lost scan would shift every later sample against its capture number, and the
        // generators' levels would then be compared with the wrong samples.
        ASSERT_EQ(app.capture().waveform().history().samples_appended(), qv::test::capture_state(app).capture_receive.scans_received) << "a scan was dropped";
        auto samples = app.capture().waveform().history().collect_complete();
        ASSERT_TRUE(samples.ok()) << samples.error();
        samples_ = std::move(*samples);
        // Strictly rising times let a reported time stand for exactly one capture. They also
        // guarantee that n captures span at least n microseconds, on which the check with a 1 us
        // limit relies.
        for (std::size_t k = 1; k < samples_.size(); ++k)
            ASSERT_GT(samples_[k].time_us, samples_[k - 1].time_us) << "every scan has its own microsecond";
    }

    const std::vector<model::Pin>& pins() const { return app_->model().selected_device().pins; }

    // The generator of the given kind on an input cell of the device.
    Generated generated(sim::GeneratorKind kind) const {
        const sim::TapSpec& tap = env_->scenario().chains.at("board").taps.at(0);
        for (const sim::CellDrive& drive : tap.drives) {
            // Generators on another time base are passed over, as their level cannot be worked out
            // from the capture number alone.
            if (drive.generator.kind != kind || drive.generator.time_base != sim::TimeBase::Capture) continue;
            for (std::size_t i = 0; i < pins().size(); ++i) {
                const model::Pin& p = pins()[i];
                // The scenario names a boundary-scan cell and the model names pins, so the cell
                // number joins the two. Only input and bidir cells count; a cell with another
                // function would not show the driven level as the pin's input.
                if (p.bsr_cell && static_cast<int>(*p.bsr_cell) == drive.cell && p.bsr_function &&
                    (*p.bsr_function == "input" || *p.bsr_function == "bidir"))
                    return Generated{drive.generator, i};
            }
        }
        // This failure does not stop the test. The caller goes on with a default generator on pin
        // 0, so later failures in the same test may only follow from this one.
        ADD_FAILURE() << "no generator of that kind on an input cell";
        return {};
    }

    // The captures at which the generator's level changes, within the retained samples.
    std::vector<std::size_t> changes(const Generated& g) const {
        // A change is filed under the first capture that shows the new level, the same convention
        // as an edge's t_us. A level of 0 at capture 15 and 1 at capture 16 gives 16.
        std::vector<std::size_t> at;
        for (std::size_t k = 1; k < samples_.size(); ++k)
            if (g.level(k) != g.level(k - 1)) at.push_back(k);
        return at;
    }

    // On an error the result is a null json. Looking up "results" in it gives null again, whose
    // size is 0, so the caller's check of the result count stops the test.
    json timing(std::vector<TimingCheck> checks) {
        auto report = run_timing_checks(pins(), samples_, "sim", checks);
        EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.error().message());
        return report.ok() ? json::parse(*report) : json();
    }

    fs::path dir_;
    // Members are destroyed in reverse order, so app_ goes before the simulated environment it was
    // capturing from.
    std::optional<sim::SimEnvironment> env_;
    std::optional<app::MainApp> app_;
    std::vector<model::HistorySample> samples_;
};

TEST_F(SimulatedAnalysis, ReportedEdgesSitWhereTheGeneratorsChanged) {
    const Generated signals[] = {generated(sim::GeneratorKind::Step), generated(sim::GeneratorKind::Clock),
                                 generated(sim::GeneratorKind::Pulse)};
    EdgeQuery query;
    for (const Generated& g : signals) query.signals.push_back(SignalRef::pin(g.pin));
    // The limit has to exceed the number of edges captured, or a shortened list would fail the
    // comparison of sizes below.
    query.limit = 10000;
    auto text = build_edges_report(pins(), samples_, "sim", query);
    ASSERT_TRUE(text.ok());
    const json report = json::parse(*text);
    for (std::size_t i = 0; i < std::size(signals); ++i) {
        const std::vector<std::size_t> truth = changes(signals[i]);
        const json& edges = report["signals"][i]["edges"];
        // The sizes must agree before the loop indexes both lists with the same e.
        ASSERT_EQ(edges.size(), truth.size()) << i;
        for (std::size_t e = 0; e < truth.size(); ++e) {
            // The change happened after capture k - 1 and by capture k.
            EXPECT_EQ(edges[e]["t_prev_us"], samples_[truth[e] - 1].time_us);
            EXPECT_EQ(edges[e]["t_us"], samples_[truth[e]].time_us);
            EXPECT_EQ(edges[e]["to"], std::to_string(signals[i].level(truth[e])));
        }
    }
    EXPECT_EQ(report["signals"][0]["edge_count"], 1) << "the reset is released once, at capture 16";
}

TEST_F(SimulatedAnalysis, ChecksTheGeneratorsDecideAreNeverAnsweredWrong) {
    const Generated reset = generated(sim::GeneratorKind::Step);
    const Generated clock = generated(sim::GeneratorKind::Clock);
    const Generated pulse = generated(sim::GeneratorKind::Pulse);
    // The reset is expected to change within the samples; at(0) throws if it never does.
    const std::size_t released = changes(reset).at(0);
    const auto at = [&](std::size_t capture) { return samples_[capture].time_us; };
    const auto ref = [](const Generated& g, EdgeKind kind, std::uint64_t n = 1, std::optional<std::uint64_t> after = {}) {
        return EdgeRef{SignalRef::pin(g.pin), kind, n, after};
    };
    // Sample times come from a running capture and differ between runs, so an interval may happen
    // to straddle a limit. Inconclusive is then a correct answer, while the opposite of the truth
    // never is.
    const auto answer_or_inconclusive = [](const json& result, const char* truth) {
        EXPECT_TRUE(result["status"] == truth || result["status"] == "inconclusive")
            << result["id"] << " answered " << result["status"] << ", truth " << truth;
    };
    // Times are unsigned, so no difference between two samples can exceed the time of the last
    // one. As a maximum it admits every interval, and as a minimum it is far longer than a pulse
    // of two captures.
    const std::uint64_t span = at(samples_.size() - 1);

    // The first clock rise after the release comes one capture later.
    std::size_t first_rise = released + 1;
    while (!(clock.level(first_rise) == 1 && clock.level(first_rise - 1) == 0)) ++first_rise;
    // The delay check searches for its end edge from the start edge's sample onward, so it settles
    // on this same rise and must measure exactly this difference.
    const std::uint64_t true_delay = at(first_rise) - at(released);
    // The order of the checks is the order of the results read below. In "too-soon" the tenth rise
    // lies many captures after the release, and with at least a microsecond per capture it cannot
    // meet a maximum of 1 us. The two order checks differ only in the bound on the clock edge:
    // with it the rise after the release is taken, without it the first rise of the capture, which
    // came before the release.
    const json r = timing({
        DelayCheck{"settle", ref(reset, EdgeKind::Rising), ref(clock, EdgeKind::Rising), 0, span, {}},
        DelayCheck{"too-soon", ref(reset, EdgeKind::Rising), ref(clock, EdgeKind::Rising, 10), {}, 1, {}},
        OrderCheck{"release-then-clock", {ref(reset, EdgeKind::Rising), ref(clock, EdgeKind::Rising, 1, at(released))}, {}},
        OrderCheck{"clock-ran-first", {ref(reset, EdgeKind::Rising), ref(clock, EdgeKind::Rising)}, {}},
        QuietBeforeCheck{"quiet-until-first-pulse", {SignalRef::pin(reset.pin)}, ref(pulse, EdgeKind::Rising), {}},
        QuietBeforeCheck{"released-before-second-pulse", {SignalRef::pin(reset.pin)}, ref(pulse, EdgeKind::Rising, 2), {}},
        PulseWidthCheck{"pulse-width", SignalRef::pin(pulse.pin), PulseLevel::High, 0, span, {}, {}, {}},
        PulseWidthCheck{"pulse-too-short", SignalRef::pin(pulse.pin), PulseLevel::High, span, {}, {}, {}, {}},
        PeriodCheck{"clock-period", SignalRef::pin(clock.pin), EdgeKind::Rising, 0, span, {}, {}, {}},
    })["results"];
    ASSERT_EQ(r.size(), 9u);
    answer_or_inconclusive(r[0], "pass");
    // Whatever the status, the bounds must enclose the true delay, since a verdict drawn from
    // bounds that miss it could be wrong.
    EXPECT_LE(r[0]["bounds_us"][0].get<std::uint64_t>(), true_delay);
    EXPECT_GE(r[0]["bounds_us"][1].get<std::uint64_t>(), true_delay);
    EXPECT_EQ(r[0]["measured_us"], true_delay);
    answer_or_inconclusive(r[1], "fail");
    answer_or_inconclusive(r[2], "pass");
    answer_or_inconclusive(r[3], "fail");
    answer_or_inconclusive(r[4], "pass");
    answer_or_inconclusive(r[5], "fail");
    answer_or_inconclusive(r[6], "pass");
    answer_or_inconclusive(r[7], "fail");
    answer_or_inconclusive(r[8], "pass");
    // Every complete pulse is two captures long; its bounds hold that length.
    EXPECT_GT(r[6]["intervals"].get<std::uint64_t>(), 5u);
    // A flagged pulse starts and ends at sample times, so its measured length is end minus start
    // and must lie within its own bounds.
    for (const json& flagged : r[7]["flagged"]) {
        const std::uint64_t start = flagged["start_t_us"], end = flagged["end_t_us"];
        EXPECT_LE(flagged["bounds_us"][0].get<std::uint64_t>(), end - start);
        EXPECT_GE(flagged["bounds_us"][1].get<std::uint64_t>(), end - start);
    }
}

}  // namespace
}  // namespace qv::analysis
