/*
 * Push order is display order, and the optional tabs go in between the fixed ones. An index
 * therefore names no fixed tab: Device is at 2 without the CPU tab and at 3 with it.
 */
#include "app/view/main_tab_bar.h"

namespace qv::app::view {

std::vector<MainTabButton> visible_main_tabs(const InstalledTabPackages& installed) {
    std::vector<MainTabButton> tabs;
    tabs.push_back({"Waveform", CentralTab::Waveform});
    tabs.push_back({"Chip", CentralTab::Chip});
    if (installed.cpu_boundary_io) tabs.push_back({"CPU", CentralTab::Cpu});
    tabs.push_back({"Device", CentralTab::Device});
    tabs.push_back({"Terminal", CentralTab::Terminal});
    if (installed.mcu_debug) tabs.push_back({"MCU", CentralTab::Mcu});
    if (installed.cpu_debug) tabs.push_back({"CPU Debug", CentralTab::CpuDebug});
    tabs.push_back({"Agent", CentralTab::Agent});
    return tabs;
}

}  // namespace qv::app::view
