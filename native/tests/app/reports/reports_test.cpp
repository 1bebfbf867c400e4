/*
 * Runs the application's four reports (validation, evidence export, diagnostics export and the
 * demo check) against a small generated waveform and checks the log lines, the written JSON and
 * the stored results. The fixture builds an application with two pins and replaces the save dialog
 * with a handler that records each request and returns a path chosen by the test. A test loads
 * samples, marks the end of the log, runs a report and then looks only at the lines added after
 * the mark. The mark must be taken after the application is built, since it is a position in that
 * application's log.
 */
#include "app/agent/agent_controller.h"
#include "app/main_app.h"
#include "support/controller_state.h"
#include "app/reports/reports_controller.h"

#include "platform/save_dialog.h"
#include "support/cable_holders.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace qv::app {
namespace {

using activity::LogLevel;

// Derives the texts from the id, so lane("1") is named "S1" and numbered "N1". The differing texts
// show which of them a report uses.
model::Pin lane(std::string id, model::PinDirection direction = model::PinDirection::Output, bool visible = true) {
    model::Pin p;
    p.id = id;
    p.name = "S" + id;
    p.number = "N" + id;
    p.direction = direction;
    p.visible = visible;
    p.bsr_cell = 0;
    return p;
}

// The application with a two-lane device and a generated waveform; the Save dialog answers
// with `answer` and remembers what it was asked.
class Reports : public ::testing::Test {
protected:
    void SetUp() override {
        make_app();
        // The handler reads the answer at the time of the call, so a test can change it between
        // two reports. An empty answer is a cancelled dialog.
        previous = platform::set_save_dialog_handler([this](const platform::SaveDialogRequest& request) {
            requests.push_back(request);
            return answer;
        });
    }
    void TearDown() override { platform::set_save_dialog_handler(previous); }

    // Starts again with a fresh application and no recorded requests. The answer and log_mark are
    // kept, so a test that calls this again must call mark_log before it uses new_lines.
    void make_app() {
        StartupInputs in;
        in.per_user_folder = dir.path();
        app.emplace(MainApp::create(in));
        model::JtagDevice device;
        device.id = "dev";
        device.name = "DEV";
        device.pins = {lane("1"), lane("2", model::PinDirection::Input)};
        // The whole device list is replaced before index 0 is selected, so the selection refers to
        // the device built here.
        app->model().devices() = {device};
        app->model().set_selected_index(0);
        requests.clear();
    }

    // Samples are 1000 microseconds apart. The first lane alternates 0, 1, 0 and so on, while the
    // second stays at 1. A count of 0 loads an empty recording.
    void load_samples(std::uint64_t count) {
        std::vector<model::HistorySample> samples;
        for (std::uint64_t i = 0; i < count; ++i)
            samples.push_back({{static_cast<std::uint8_t>(i % 2), 1}, {}, i, i * 1000});
        app->capture().waveform().load_recording(std::move(samples), {0, 1}, {}, {});
        app->capture().waveform().set_source("generated-test");
    }
    // Returns copies, so the lines stay usable after later reports add to the log. The mark must
    // not lie past the end of the log.
    std::vector<activity::ActivityLogEntry> new_lines() const {
        const auto& entries = app->services().activity().activity_log.entries;
        return {entries.begin() + static_cast<std::ptrdiff_t>(log_mark), entries.end()};
    }
    void mark_log() { log_mark = app->services().activity().activity_log.entries.size(); }

    // Declared before the application, so the folder is destroyed after it.
    test::TempFolder dir;
    std::optional<MainApp> app;
    platform::SaveDialogHandler previous;
    std::vector<platform::SaveDialogRequest> requests;
    std::optional<std::filesystem::path> answer;
    std::size_t log_mark = 0;
};

TEST_F(Reports, ValidationLogsItsFindingsAndKeepsTheResult) {
    load_samples(3);
    mark_log();
    app->run_report(ReportRequest::Validate);
    const auto lines = new_lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].level, LogLevel::Data);
    // Three samples at 0, 1 and 2 ms have gaps of 1.000 ms, which gives the 1000.0 Hz. Only 3 of
    // the 8 proof checks hold for this waveform.
    EXPECT_EQ(lines[0].message, "Validation: 3 samples, 1000.0 Hz, max 1.000 ms, proof 3/8");
    // The status text shows the summary from the first line, not the warning logged last.
    EXPECT_EQ(app->services().status_text(), lines[0].message);
    EXPECT_EQ(lines[1].level, LogLevel::Success);
    EXPECT_EQ(lines[3].level, LogLevel::Warning);
    // Only the start is compared, because the names of the failed checks follow it.
    EXPECT_TRUE(lines[3].message.starts_with("Stable <=1 ms hardware proof: NOT PROVEN (3/8 checks). Failed: "));
    ASSERT_TRUE(app->capture().waveform_validation());
    EXPECT_EQ(qv::test::capture_state(*app).waveform_validation->sample_count, 3u);
}

TEST_F(Reports, RefusalsLeaveTheLatestResultAlone) {
    struct Case {
        std::string_view name;
        std::uint64_t samples;
        bool hide_pins;
        std::string_view validate_warning, evidence_warning;
    };
    const Case cases[] = {
        {"no samples", 0, false, "Waveform validation requires at least two samples.",
         "Evidence export requires at least two waveform samples."},
        {"one sample", 1, false, "Waveform validation requires at least two samples.",
         "Evidence export requires at least two waveform samples."},
        {"hidden pins", 4, true, "Waveform validation found no visible digital signals.",
         "Evidence export found no visible digital signals."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own application, because the pins edited below and the logged lines
        // would otherwise carry over.
        make_app();
        load_samples(c.samples);
        if (c.hide_pins) {
            // The two pins drop out for different reasons: one is hidden, and the other is visible
            // but is a power pin. With neither left, four samples are still not enough for a
            // report.
            app->model().devices()[0].pins[0].visible = false;
            app->model().devices()[0].pins[1].direction = model::PinDirection::Power;
        }
        qv::test::capture_state(*app).waveform_validation = analysis::validation::WaveformValidation{};
        // No case has 77 samples, so a refused report that still replaced the result would show up
        // as a different count.
        qv::test::capture_state(*app).waveform_validation->sample_count = 77;
        // The dialog would return a writable path, so a missing file means that the export stopped
        // before asking.
        answer = dir.path() / "never.json";
        mark_log();
        app->run_report(ReportRequest::Validate);
        app->run_report(ReportRequest::ExportEvidence);
        const auto lines = new_lines();
        // Each of the two refused reports adds exactly one warning, validation first.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].message, c.validate_warning);
        EXPECT_EQ(lines[1].message, c.evidence_warning);
        EXPECT_EQ(lines[1].level, LogLevel::Warning);
        EXPECT_TRUE(requests.empty()) << "no dialog before the preconditions hold";
        EXPECT_EQ(qv::test::capture_state(*app).waveform_validation->sample_count, 77u);
        EXPECT_FALSE(std::filesystem::exists(*answer));
    }
}

TEST_F(Reports, EvidenceExportWritesTheReportWithTheDemoAnalysis) {
    load_samples(5);
    answer = dir.path() / "evidence.json";
    mark_log();
    app->run_report(ReportRequest::ExportEvidence);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (platform::SaveDialogRequest{"Quellmar waveform evidence", "json", std::nullopt,
                                                        "quellmar-waveform-evidence.json"}));
    const auto doc = nlohmann::json::parse(test::read_file(*answer));
    EXPECT_EQ(doc.at("schema"), "quellmar.waveform_evidence.v1");
    EXPECT_EQ(doc.at("waveform_samples").size(), 5u);
    // Sample 1 has 1 % 2 = 1 on the first lane, the constant 1 on the second and a time of 1000
    // microseconds, written as 1.0 ms. Each key joins a pin's id and its name, so pins that share
    // a name still get separate keys.
    EXPECT_EQ(doc.at("waveform_samples").at(1), nlohmann::json({{"1::S1", 1}, {"2::S2", 1}, {"time_ms", 1.0}}));
    // The demo section is written even when the waveform is no demo capture. It then says that no
    // analysis is available and leaves the acceptance unproven.
    EXPECT_EQ(doc.at("qm_io_demo_analysis").at("available"), false);
    EXPECT_EQ(doc.at("qm_io_demo_analysis").at("hardware_acceptance"), "NOT_PROVEN");
    const auto lines = new_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[0].message,
              "Exported waveform evidence to " + answer->string() + "; stable <=1 ms hardware proof NOT PROVEN.");
    ASSERT_TRUE(app->capture().waveform_validation());
    // A successful export also keeps the validation it worked out, just as the Validate report
    // does.
    EXPECT_EQ(qv::test::capture_state(*app).waveform_validation->sample_count, 5u);
}

TEST_F(Reports, CancelledAndFailedExportsChangeNothingButTheLog) {
    load_samples(5);
    // Starting without a result lets the last checks show that a failed export does not leave one
    // behind.
    qv::test::capture_state(*app).waveform_validation.reset();
    mark_log();
    answer.reset();
    app->run_report(ReportRequest::ExportEvidence);
    app->run_report(ReportRequest::ExportDiagnostics);
    // Both exports got as far as the dialog, so the empty log comes from the cancellation and not
    // from an earlier refusal.
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_TRUE(new_lines().empty()) << "a cancelled dialog logs nothing";

    // The parent folder does not exist and the exports do not create it, so opening the file fails
    // for both of them.
    answer = dir.path() / "missing" / "report.json";
    app->run_report(ReportRequest::ExportEvidence);
    app->run_report(ReportRequest::ExportDiagnostics);
    const auto lines = new_lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_EQ(line.message, "Unable to create " + answer->string());
    }
    // The evidence export had enough samples to validate, yet its result is kept only when the
    // file could be written.
    EXPECT_FALSE(app->capture().waveform_validation());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing"));
}

TEST_F(Reports, DiagnosticsExportNeedsNoSamplesAndNeverCarriesTheAccessCode) {
    const std::string code = "kS3cr3tC0de-abcdefghijklmnopqrstuvwxyz01234";
    // A recognisable code is planted in the pairing, so that a leak into the file or the log can
    // be found by a text search.
    app->agent().set_pairing(agent::AgentMcpPairing(dir.path() / "extensions" / "quellmar.agent-mcp", code));
    // A stored result without any samples stands for one left over from an earlier waveform.
    qv::test::capture_state(*app).waveform_validation = analysis::validation::WaveformValidation{};
    qv::test::capture_state(*app).waveform_validation->sample_count = 77;
    answer = dir.path() / "diagnostics.json";
    mark_log();
    app->run_report(ReportRequest::ExportDiagnostics);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (platform::SaveDialogRequest{"Quellmar diagnostics", "json", std::nullopt,
                                                        "quellmar-hardware-diagnostics.json"}));
    const std::string text = test::read_file(*answer);
    // Searching the raw text finds the code under any key or inside a longer message, which
    // looking up single fields would not.
    EXPECT_EQ(text.find(code), std::string::npos);
    const auto doc = nlohmann::json::parse(text);
    EXPECT_EQ(doc.at("schema"), "quellmar.hardware_diagnostics.v1");
    // The stored 77-sample result is not passed off as current. With no samples there is nothing
    // to validate, so the field is null and the readiness entry says so.
    EXPECT_TRUE(doc.at("capture").at("validation").is_null());
    EXPECT_EQ(doc.at("readiness").at(8).at("detail"), "not validated");
    EXPECT_EQ(doc.at("managed_devices").size(), 1u);
    EXPECT_EQ(qv::test::capture_state(*app).waveform_validation->sample_count, 77u) << "no checks ran, so the latest result stays";
    const auto lines = new_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Success);
    EXPECT_EQ(lines[0].message, "Exported native diagnostics to " + answer->string() + ".");

    load_samples(3);
    app->run_report(ReportRequest::ExportDiagnostics);
    // With samples loaded the diagnostics run the checks themselves, and the new result replaces
    // the 77.
    EXPECT_EQ(qv::test::capture_state(*app).waveform_validation->sample_count, 3u);
    // Goes through the whole log and not just the marked part, so lines from setting up the
    // pairing are covered too.
    for (const auto& entry : app->services().activity().activity_log.entries) EXPECT_EQ(entry.message.find(code), std::string::npos);
}

TEST_F(Reports, DiagnosticsCarryTheClockTheConnectedCableRuns) {
    answer = dir.path() / "diagnostics.json";
    app->capture().settings().tck_hz = 24'000'000;
    qv::test::adapters_state(*app).actual_tck_hz = 15'000'000;  // left from a cable that is gone: not shown
    app->run_report(ReportRequest::ExportDiagnostics);
    auto hardware = nlohmann::json::parse(test::read_file(*answer)).at("hardware");
    // The clock rate is still stored, but without a connected adapter it is written as null. The
    // requested rate comes from the settings and needs no cable.
    EXPECT_EQ(hardware.at("actual_tck_hz"), nullptr);
    EXPECT_EQ(hardware.at("requested_tck_hz"), 24'000'000);

    // Only the connection changes here, so the 15 MHz in the second export is the same stored
    // value, now reported. It differs from the requested 24 MHz, which shows that the two are not
    // mixed up.
    qv::test::adapters_state(*app).connected_adapter =
        backends::AdapterDescriptor{"FT2232H", "FT01", 0x0403, 0x6010, 1, 2, backends::AdapterKind::FtdiMpsse};
    app->run_report(ReportRequest::ExportDiagnostics);
    hardware = nlohmann::json::parse(test::read_file(*answer)).at("hardware");
    EXPECT_EQ(hardware.at("actual_tck_hz"), 15'000'000);
}

TEST_F(Reports, IoDemoCheckLogsItsStatusKeepsTheDocumentAndWaitsForACapture) {
    load_samples(3);
    mark_log();
    app->run_report(ReportRequest::CheckIoDemo);
    const auto lines = new_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    // This must hold before the document is read through the pointer-like result below.
    ASSERT_TRUE(app->reports().io_demo_analysis());
    // A generated waveform is no qm_io_demo capture: the document gives a reason, no status,
    // and the check still logs, as inconclusive.
    EXPECT_FALSE(app->reports().io_demo_analysis()->contains("analysis")) << app->reports().io_demo_analysis()->dump();
    EXPECT_EQ(lines[0].message,
              "qm_io_demo latest-capture analysis: INCONCLUSIVE; Flash/cold-boot/electrical acceptance is not inferred.");

    // While a capture runs the button is disabled; the earlier snapshot stays as it was.
    const nlohmann::json earlier = *app->reports().io_demo_analysis();
    // Makes a capture the holder of the cable without running one.
    test::hold_cable(*app, backends::CableHolder::Capture);
    mark_log();
    app->run_report(ReportRequest::CheckIoDemo);
    EXPECT_TRUE(new_lines().empty());
    EXPECT_EQ(app->reports().io_demo_analysis(), earlier);
}

}  // namespace
}  // namespace qv::app
