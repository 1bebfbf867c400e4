#pragma once
// The main tab bar's buttons: which tabs show, in which order, with which English label.

#include "app/window/ui_enums.h"

#include <string_view>
#include <vector>

namespace qv::app::view {

struct MainTabButton {
    std::string_view label;  // English; shown through translate
    CentralTab tab;
};

struct InstalledTabPackages {
    bool cpu_boundary_io = false;
    bool mcu_debug = false;
    bool cpu_debug = false;
};

std::vector<MainTabButton> visible_main_tabs(const InstalledTabPackages& installed);

}  // namespace qv::app::view