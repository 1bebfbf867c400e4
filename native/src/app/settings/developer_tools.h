#pragma once
// Whether the developer sections show, read from QUELLMAR_DEVELOPER_TOOLS as it stands now.

namespace qv::app {

// Read on every call, so the window follows the variable without a restart.
bool developer_tools_enabled_now();

}  // namespace qv::app
