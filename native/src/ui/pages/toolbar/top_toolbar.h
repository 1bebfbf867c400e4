#pragma once
// The row across the top of the main window: product mark and name, the File menu, the status
// line, and at the right end the Cable and device button, the primary button and the
// Resolution readout.

#include "app/adapters/adapters_controller.h"
#include "app/capture/capture_controller.h"
#include "app/capture/capture_roads.h"
#include "app/menu/menu_actions.h"
#include "app/model/model_controller.h"
#include "app/onboarding/onboarding_controller.h"
#include "app/shared_services.h"
#include "app/window/window_controller.h"
#include "ui/shell/font_setup.h"

#include <cstddef>
#include <functional>

namespace qv::ui::pages::toolbar {

// What the row draws and acts on, lent for the one frame.
struct ToolbarParts {
    app::MenuActions& menu;
    app::WindowController& window;
    app::SharedServices& services;
    app::ModelController& model;
    app::AdaptersController& adapters;
    app::CaptureController& capture;
    const app::CaptureRoads& roads;
    const app::OnboardingController& onboarding;
    // Shows another device model (the Cable and device popup's combo box).
    std::function<void(std::size_t)> choose_device;
    // Draws the View menu's Bus View submenu (the pins' own page).
    std::function<void()> bus_view_entry;
};

void toolbar_row(const ToolbarParts& parts, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::toolbar
