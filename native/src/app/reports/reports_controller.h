#pragma once
// The window's reports: the proof checks on the current waveform (Waveform > Validate Current
// Waveform, "Validate Waveform"), the evidence and hardware diagnostics exports ("Export
// Evidence", "Export Diagnostics", each asking for its file) and the Device page's qm_io_demo
// check, whose latest document it keeps. Each reads what the caller gathered; run() reports its
// outcome through the status line and the activity log and hands the validation back.

#include "app/controller.h"
#include "app/reports/report_sources.h"
#include "app/reports/reports_state.h"
#include "app/shared_services.h"
#include "model/history_sample.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qv::app {

enum class ReportRequest : std::uint8_t { Validate, ExportEvidence, ExportDiagnostics, CheckIoDemo };

class ReportsController : public Controller {
public:
    explicit ReportsController(SharedServices& services) : services_(services) {}

    // A page's button asks for a report; the frame runs it once the page is drawn.
    void request(ReportRequest report) { requests_.push_back(report); }
    std::vector<ReportRequest> take_requests() { return std::exchange(requests_, {}); }
    // Runs one report over the sources and applies its status line and log lines; the
    // validation of the samples, when the checks ran, is the caller's to keep.
    std::optional<analysis::validation::WaveformValidation> run(ReportRequest report, const ReportSources& sources);

    // The last qm_io_demo analysis of the Device page's check.
    const std::optional<nlohmann::json>& io_demo_analysis() const { return state_.io_demo_analysis; }

    ReportOutcome validate(const ReportSources& sources) const;
    ReportOutcome export_evidence(const ReportSources& sources) const;
    ReportOutcome export_diagnostics(const ReportSources& sources) const;
    // Analyses the latest capture, logs its status and keeps the document; nothing while a
    // capture or CPU job runs.
    ReportOutcome check_io_demo(const ReportSources& sources);

private:
    void export_evidence_to(const ReportSources& sources, const std::filesystem::path& path, ReportOutcome& outcome) const;
    void export_diagnostics_to(const ReportSources& sources, const std::filesystem::path& path, ReportOutcome& outcome) const;

    SharedServices& services_;
    ReportsState state_;
    std::vector<ReportRequest> requests_;
};

// The demo-design analysis of the latest capture over the given samples.
nlohmann::json io_demo_analysis_of(const ReportSources& sources, std::span<const model::HistorySample> samples);

// Milliseconds since 1970 now, 0 before 1970.
std::uint64_t report_clock_unix_ms();

}  // namespace qv::app
