#pragma once
// The roads from the window to its reports: each gathers what the reports read from the other
// subsystems, runs one report and applies its outcome (status line, activity log, the latest
// validation of the main waveform).

#include "app/reports/report_sources.h"
#include "base/result.h"
#include "model/history_sample.h"

#include <nlohmann/json.hpp>

#include <span>
#include <string>
#include <vector>

namespace qv::app {

class MainApp;

ReportSources report_sources(const MainApp& app);
void apply_report_outcome(MainApp& app, ReportOutcome outcome);

void validate_current_waveform(MainApp& app);
void export_waveform_evidence(MainApp& app);
void export_hardware_diagnostics(MainApp& app);
void check_io_demo_capture(MainApp& app);

}  // namespace qv::app
