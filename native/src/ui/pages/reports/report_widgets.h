#pragma once
// The window's entries to the proof checks and report exports: the Settings window's
// "Validation and artifacts" button row, the Waveform menu's validate item, and the analysis
// checks list of the I/O demo checks page.

#include "app/reports/reports_controller.h"

#include <nlohmann/json_fwd.hpp>

namespace qv::ui::pages::reports {

// "Validate Waveform", "Export Evidence", "Export Diagnostics" in one row; a click asks for the
// report, which runs once the frame is drawn.
void diagnostics_export_section(app::ReportsController& reports);

// One text line per analysis check, or the document's reason.
void analysis_checks_view(const nlohmann::json& document);

}  // namespace qv::ui::pages::reports
