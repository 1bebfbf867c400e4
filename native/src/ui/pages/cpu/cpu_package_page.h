#pragma once
// The CPU tab: the CPU Boundary I/O package panel, its engineering JTAG trace and its own
// waveform view. Drawing only; the decisions are in app/view/cpu_*.

#include "app/frame/frame_context.h"
#include "app/main_app.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::cpu {

// The page: the waveform view alone while a CPU package screenshot report waits, else the
// whole panel in the "cpu-models-workspace-scroll" area.
void cpu_package_page(app::MainApp& app, app::FrameContext& ctx, const shell::UiFonts& fonts);

// The engineering JTAG trace with its event list at most `max_height` points high.
void cpu_jtag_events_panel(app::MainApp& app, const shell::UiFonts& fonts, float max_height);

}  // namespace qv::ui::pages::cpu
