#pragma once
// The snapshot records the agent documents are built from, filled from the live application.

#include "agent/documents/report_document.h"
#include "agent/documents/status_document.h"

namespace qv::app {

class MainApp;

// Borrows from `app`: use it before the application changes.
agent::documents::StatusSnapshot status_snapshot(const MainApp& app);

// The interfaces and log of the report, without the vendor tools and the two analyses (the
// slow part, report_work.h). `status` is left for the caller (the status document of the same
// moment).
agent::documents::ReportSnapshot report_snapshot(const MainApp& app);

// The port name at the stored selection, when the selection lies inside the port list.
std::optional<std::string> selected_terminal_port(const MainApp& app);

}  // namespace qv::app
