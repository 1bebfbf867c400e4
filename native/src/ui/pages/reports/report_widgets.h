#pragma once
// The window's entries to the proof checks and report exports: the Settings window's
// "Validation and artifacts" button row, the Waveform menu's validate item, and the analysis
// checks list of the I/O demo checks page.

#include "app/main_app.h"

#include <nlohmann/json_fwd.hpp>

namespace qv::ui::pages::reports {

// "Validate Waveform", "Export Evidence", "Export Diagnostics" in one row; a click acts at once.
void diagnostics_export_section(app::MainApp& app);

// One text line per analysis check, or the document's reason.
void analysis_checks_view(const nlohmann::json& document);

}  // namespace qv::ui::pages::reports
