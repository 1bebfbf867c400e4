#pragma once
// The CPU tab: the CPU Boundary I/O package panel, its engineering JTAG trace and its own
// waveform view. Drawing only; the decisions are in app/view/cpu_*.

#include "app/cpu/cpu_controller.h"
#include "app/frame/frame_context.h"
#include "app/window/layout_rects.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::cpu {

// The page: the waveform view alone while a CPU package screenshot report waits (`report_only`),
// else the whole panel in the "cpu-models-workspace-scroll" area. Returns where the package
// waveform view was laid out.
app::Rect cpu_package_page(app::CpuController& cpu, const app::CpuPackageContext& context, app::CpuCableOwner& cable,
                           bool report_only, app::FrameContext& ctx, const shell::UiFonts& fonts);

// The engineering JTAG trace with its event list at most `max_height` points high.
void cpu_jtag_events_panel(const app::CpuController& cpu, const app::CpuPackageContext& context, const shell::UiFonts& fonts,
                           float max_height);

}  // namespace qv::ui::pages::cpu
