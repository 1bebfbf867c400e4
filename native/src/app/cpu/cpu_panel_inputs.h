#pragma once
// What the CPU package page's rules read of the application, gathered once per frame.

#include "app/view/cpu_package_panel.h"

namespace qv::app {

class MainApp;

view::CpuPanelInputs cpu_panel_inputs(const MainApp& app);

}  // namespace qv::app
