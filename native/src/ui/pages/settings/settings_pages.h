/*
 * Declares the Settings pages and the bundle of references they are drawn from. settings_page
 * picks a page by its tab and passes on only the members that page takes, so a page's parameters
 * show what it can reach.
 */
#pragma once
// One function per page of the Settings window, each drawing into the page area.

#include "app/capture/capture_controller.h"
#include "app/model/model_controller.h"
#include "app/reports/reports_controller.h"
#include "app/settings/settings_controller.h"
#include "app/shared_services.h"
#include "app/terminal/terminal_controller.h"
#include "app/updater/updater_controller.h"
#include "app/view/settings_tabs.h"
#include "app/workspace/workspace_controller.h"
#include "ui/shell/font_setup.h"

namespace qv::ui::pages::settings {

// The subsystems the pages draw, lent for the one frame.
struct SettingsPageParts {
    // All members are references: the bundle must be filled when it is made, and everything it
    // names has to outlive it.
    app::SharedServices& services;
    app::WorkspaceController& workspace;
    app::CaptureController& capture;
    // The only const member; it reaches the Waveform page, which cannot change the model through
    // it.
    const app::ModelController& model;
    app::TerminalController& terminal;
    app::UpdaterController& updater;
    app::SettingsController& settings;
    app::ReportsController& reports;
};

// The page of `tab`.
void settings_page(const SettingsPageParts& parts, app::view::SettingsTab tab, const shell::UiFonts& fonts);

void general_page(app::SharedServices& services, app::WorkspaceController& workspace, const shell::UiFonts& fonts);
void capture_page(app::CaptureController& capture, const shell::UiFonts& fonts);
// `chinese` comes from the shared services by way of settings_page, so the page needs no access to
// the services themselves.
void waveform_settings_page(app::CaptureController& capture, const app::ModelController& model, bool chinese,
                            const shell::UiFonts& fonts);
void terminal_settings_page(app::TerminalController& terminal, const shell::UiFonts& fonts);
void updates_page(app::UpdaterController& updates, app::SettingsController& settings, bool chinese, const shell::UiFonts& fonts);
void advanced_page(app::ReportsController& reports, const shell::UiFonts& fonts);

}  // namespace qv::ui::pages::settings
