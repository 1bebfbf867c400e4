#pragma once
// The window's reports: the proof checks on the current waveform (Waveform > Validate Current
// Waveform, "Validate Waveform"), the evidence and hardware diagnostics exports ("Export
// Evidence", "Export Diagnostics", each asking for its file) and the Device page's qm_io_demo
// check, whose latest document it keeps. Each reads what the caller gathered and reports through
// the outcome's log lines only.

#include "app/controller.h"
#include "app/reports/report_sources.h"
#include "app/reports/reports_state.h"
#include "model/history_sample.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <span>

namespace qv::app {

class ReportsController : public Controller {
public:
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

    ReportsState state_;
};

// The demo-design analysis of the latest capture over the given samples.
nlohmann::json io_demo_analysis_of(const ReportSources& sources, std::span<const model::HistorySample> samples);

// Milliseconds since 1970 now, 0 before 1970.
std::uint64_t report_clock_unix_ms();

}  // namespace qv::app
